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

#include <map>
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
        forEachRow(query.sql(), query.condition().args(), [&](SQLite::Statement &statement) {
            rows.push_back(
                table.schema().read([&](int i) { return std::optional<SqlValue>(columnValue(statement, i)); }));
        });
        return rows;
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
    QSet<QString> takeChanged() { return std::exchange(changed_, {}); }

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
    QSet<QString> changed_;
    int depth_ = 0;
};

} // namespace peld
