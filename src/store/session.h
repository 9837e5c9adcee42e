#pragma once

#include "store/column_map.h"
#include "store/companion.h"
#include "store/query.h"
#include "store/sql_row.h"
#include "store/store_errors.h"
#include "store/table.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

namespace peld {

// The open database as seen on its worker thread: every statement runs here, one at a
// time. A session also notes the tables each write changed, which the database announces
// once the worker's current piece of work ends.
//
// Values always go in as bound parameters; table and column names come only from the
// table descriptions.
class Session {
public:
    explicit Session(SQLite::Database &database);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SQLite::Database &database() { return database_; }

    // --- typed statements -------------------------------------------------------------

    template <typename R>
    std::vector<R> select(const Table<R> &table, const std::type_identity_t<Query<R>> &query = {})
    {
        std::vector<R> rows;
        forEachRow(query.sql(), query.condition().args(),
                   [&](SQLite::Statement &statement) { rows.push_back(readRecord(table, statement)); });
        return rows;
    }
    // The same, with each row's rowid in `rowids`.
    template <typename R>
    std::vector<R> select(const Table<R> &table, const Query<R> &query, std::vector<qint64> &rowids)
    {
        std::vector<R> rows;
        rowids.clear();
        const QString sql = query.sqlSelecting(table.info().columnsSql() + QStringLiteral(", rowid"));
        const int last = int(table.info().columns().size());
        forEachRow(sql, query.condition().args(), [&](SQLite::Statement &statement) {
            rows.push_back(readRecord(table, statement));
            rowids.push_back(statement.getColumn(last).getInt64());
        });
        return rows;
    }
    // Which rows `query` selects, in its order: their rowids.
    template <typename R>
    std::vector<qint64> selectRowids(const Query<R> &query)
    {
        std::vector<qint64> rowids;
        forEachRow(query.sqlSelecting(QStringLiteral("rowid")), query.condition().args(),
                   [&](SQLite::Statement &statement) { rowids.push_back(statement.getColumn(0).getInt64()); });
        return rowids;
    }
    // The records at `rowids` (any order), each with its rowid.
    template <typename R>
    void selectRows(const Table<R> &table, const std::vector<qint64> &rowids,
                    const std::function<void(qint64, R &&)> &onRow)
    {
        // One statement of a fixed width, the last rowid repeated to fill it.
        constexpr int width = 32;
        const QString sql = QStringLiteral("SELECT rowid, ") + table.info().columnsSql() + QStringLiteral(" FROM ")
            + quoted(table.info().sqlName()) + QStringLiteral(" WHERE rowid IN (?") + QStringLiteral(", ?").repeated(width - 1)
            + u')';
        for (std::size_t at = 0; at < rowids.size(); at += width) {
            QList<SqlValue> args;
            for (std::size_t i = 0; i < std::size_t(width); ++i)
                args.append(qint64(rowids[std::min(at + i, rowids.size() - 1)]));
            forEachRow(sql, args, [&](SQLite::Statement &statement) {
                onRow(statement.getColumn(0).getInt64(), readRecord(table, statement, 1));
            });
        }
    }

    // A whole record: its column map (null fields left out, so they take the default).
    template <typename R>
    void insert(const Table<R> &, const R &record)
    {
        write(checked(record.toColumns(), true, [&] { return record.toString(); }), WriteMode::Insert);
    }
    template <typename R>
    void insert(const Table<R> &, const Companion<R> &companion)
    {
        write(checked(companion.toColumns(), true, [&] { return companion.toString(); }), WriteMode::Insert);
    }

    // Inserts, or on a clash of `id` sets exactly the columns of the column map: a record's
    // null fields leave the stored values as they are.
    template <typename R>
    void insertOrUpdate(const Table<R> &, const R &record)
    {
        write(checked(record.toColumns(), true, [&] { return record.toString(); }), WriteMode::InsertOrUpdate);
    }
    template <typename R>
    void insertOrUpdate(const Table<R> &, const Companion<R> &companion)
    {
        write(checked(companion.toColumns(), true, [&] { return companion.toString(); }), WriteMode::InsertOrUpdate);
    }

    // Sets the companion's present columns on the rows matching `where`; gives the number
    // of rows changed. A companion without a present field runs no statement.
    template <typename R>
    int update(const Table<R> &, const Companion<R> &companion, const Condition &where = {})
    {
        if (!companion.hasPresentField())
            return 0;
        return updateRows(checked(companion.toColumns(), false, [&] { return companion.toString(); }), where);
    }

    // Removes the rows matching `where` (every row when empty); gives their number.
    template <typename R>
    int deleteWhere(const Table<R> &table, const Condition &where = {})
    {
        return deleteRows(table.info(), where);
    }

    // --- SQL written by us ----------------------------------------------------------

    // A select of our own SQL with bound values.
    QList<SqlRow> rawSelect(const QString &sql, const QList<SqlValue> &args = {});
    // A statement of our own SQL with bound values; gives the rows changed. The tables in
    // `writes` are announced as changed when it changed any row.
    int execute(const QString &sql, const QList<SqlValue> &args = {}, const QSet<QString> &writes = {});

    // Runs `body(*this)` atomically: everything or, when it throws, nothing. Nests.
    template <typename F>
    auto transaction(F &&body) -> std::invoke_result_t<F, Session &>
    {
        TransactionScope scope(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<F, Session &>>) {
            body(*this);
            scope.commit();
        } else {
            auto result = body(*this);
            scope.commit();
            return result;
        }
    }

    // --- schema ---------------------------------------------------------------------

    // The header's user_version as the unsigned number it is on disk.
    qint64 userVersion();
    void setUserVersion(int version);
    // Creates the table (as of `version`) unless it exists.
    void createTable(const TableInfo &table, int version = 1 << 30);

    // --- change notes ---------------------------------------------------------------

    void noteChanged(const QString &table) { changed_.insert(table); }
    // The tables changed since the last call. Also settles the row notes of those changes
    // (below): a table noted changed without rows, or changes the engine counted but did
    // not report row by row, count as changing the whole table.
    QSet<QString> takeChanged();

    // Where the notes of the rows changed in `table` end: a reader keeps it and later asks
    // for what changed after it.
    quint64 rowNotesEnd(const QString &table) const;
    // The rowids changed in `table` after `position` (some perhaps more than once), or
    // nothing when the whole table may have changed since, or the notes no longer reach
    // back that far.
    std::optional<std::vector<qint64>> rowsChangedSince(const QString &table, quint64 position) const;

private:
    enum class WriteMode { Insert, InsertOrUpdate };

    class TransactionScope {
    public:
        explicit TransactionScope(Session &session);
        ~TransactionScope();
        void commit();

    private:
        Session &session_;
        QString savepoint_;
        bool done_ = false;
    };

    template <typename TextForm>
    static const ColumnMap &checked(const ColumnMap &map, bool isInserting, TextForm &&textForm)
    {
        const IntegrityCheck check = IntegrityCheck::of(map, isInserting);
        if (!check.isValid())
            throw InvalidDataError(check.message(textForm()));
        return map;
    }

    // Runs `sql` and calls `onRow` with the statement on each row.
    template <typename F>
    void forEachRow(const QString &sql, const QList<SqlValue> &args, F &&onRow)
    {
        StatementUse use(*this, sql);
        bindAll(use.statement(), args, 1);
        while (use.statement().executeStep())
            onRow(use.statement());
    }

    // A cached prepared statement, reset when done; a statement already in use (a nested
    // run of the same SQL) is prepared afresh.
    class StatementUse {
    public:
        StatementUse(Session &session, const QString &sql);
        ~StatementUse();
        SQLite::Statement &statement() { return *statement_; }

    private:
        Session &session_;
        SQLite::Statement *statement_;
        std::unique_ptr<SQLite::Statement> own_;
    };

    static void bindAll(SQLite::Statement &statement, const QList<SqlValue> &args, int first);
    static void bind(SQLite::Statement &statement, int index, const SqlValue &value);
    static SqlValue columnValue(SQLite::Statement &statement, int index);

    void write(const ColumnMap &map, WriteMode mode);
    int updateRows(const ColumnMap &map, const Condition &where);
    int deleteRows(const TableInfo &table, const Condition &where);
    SQLite::Statement &cached(const QString &sql);
    int runChanges(SQLite::Statement &statement);

    SQLite::Database &database_;
    QHash<QString, std::shared_ptr<SQLite::Statement>> statements_;
    QSet<SQLite::Statement *> inUse_;
    std::map<std::tuple<const TableInfo *, quint64, int>, SQLite::Statement *> writeStatements_;
    // The rowids the engine reported changed in one table, in order, the oldest dropped
    // past a bound. A whole-table change takes a place of its own (`whole`).
    struct RowNotes {
        quint64 start = 0;
        std::vector<qint64> rows;
        std::optional<quint64> whole;
        quint64 end() const { return start + rows.size(); }
    };
    static void rowChanged(void *session, int operation, const char *database, const char *table, long long rowid);
    void noteWholeTable(const QString &table);

    template <typename R>
    static R readRecord(const Table<R> &table, SQLite::Statement &statement, int first = 0)
    {
        return table.schema().read([&](int i) { return std::optional<SqlValue>(columnValue(statement, first + i)); });
    }

    QSet<QString> changed_;
    QHash<QString, RowNotes> rowNotes_;
    // Since the last takeChanged: the tables the engine reported rows of, their number and
    // the engine's own count of changes when it began.
    QSet<QString> rowTables_;
    qint64 rowsReported_ = 0;
    qint64 changesBefore_ = 0;
    int depth_ = 0;
};

} // namespace peld
