/*
 * Runs every SQL statement of one SQLite connection and keeps notes of what they changed. Reads
 * and raw statements go through a cache of prepared statements, with a fresh statement for a
 * nested run of the same SQL. Writes build their INSERT or upsert text from a column map and keep
 * it per table, column set and mode. Transactions nest as BEGIN at the outer level and savepoints
 * below it. The update hook records changed rowids per table while write methods note tables;
 * takeChanged settles the two, and readers ask rowsChangedSince from a position given by
 * rowNotesEnd.
 */
#include "store/session.h"

#include <QStringList>

#include <sqlite3.h>

namespace peld {

namespace {

std::string utf8(const QString &text) { return text.toStdString(); }

} // namespace

namespace {

// How many row notes a table keeps: a live list that has not read for longer reads whole.
constexpr std::size_t rowNotesKept = 4096;

} // namespace

Session::Session(SQLite::Database &database)
    : database_(database), changesBefore_(sqlite3_total_changes64(database.getHandle()))
{
    // The hook gets this session as its context; the destructor clears it so the engine never
    // calls into a destroyed session.
    sqlite3_update_hook(database_.getHandle(), &Session::rowChanged, this);
}

// Every cached statement is finalised before the connection it belongs to closes.
Session::~Session() { sqlite3_update_hook(database_.getHandle(), nullptr, nullptr); }

// --- change notes -------------------------------------------------------------------

void Session::rowChanged(void *session, int, const char *database, const char *table, long long rowid)
{
    if (qstrcmp(database, "main") != 0)
        return;
    auto *self = static_cast<Session *>(session);
    const QString name = QString::fromUtf8(table);
    RowNotes &notes = self->rowNotes_[name];
    // Positions are absolute: the rowid appended here sits at end() - 1, which stays valid after
    // older notes are dropped.
    notes.rows.push_back(rowid);
    if (notes.rows.size() > rowNotesKept) {
        // Past the bound the older half goes: at 4097 notes, 2048 are dropped and start rises by
        // 2048, so a reader below the new start gets nothing.
        const std::size_t dropped = notes.rows.size() / 2;
        notes.rows.erase(notes.rows.begin(), notes.rows.begin() + std::ptrdiff_t(dropped));
        notes.start += dropped;
    }
    self->rowTables_.insert(name);
    ++self->rowsReported_;
}

void Session::noteWholeTable(const QString &table)
{
    // The whole mark only moves forward, so the 0 placeholders are never handed out: a reader
    // whose range would include one gets nothing. Example: rows [5, 7], then this call makes whole
    // 2 and rows [5, 7, 0]; a reader at 2 gets nothing, one at 3 an empty list.
    RowNotes &notes = rowNotes_[table];
    // A place of its own, so that a reader at the current end sees it.
    notes.whole = notes.end();
    notes.rows.push_back(0);
}

QSet<QString> Session::takeChanged()
{
    const qint64 changes = sqlite3_total_changes64(database_.getHandle());
    // True when the hook reported exactly as many rows as the engine counted changes since the
    // last call; otherwise some change went unreported and every touched table counts as wholly
    // changed.
    const bool reportedEach = changes - changesBefore_ == rowsReported_;
    for (const QString &table : std::as_const(changed_)) {
        // A table noted changed with no row reported, such as one just created, is marked whole
        // even when the counts agree.
        if (!reportedEach || !rowTables_.contains(table))
            noteWholeTable(table);
    }
    if (!reportedEach) {
        for (const QString &table : std::as_const(rowTables_))
            if (!changed_.contains(table))
                noteWholeTable(table);
    }
    changesBefore_ = changes;
    rowsReported_ = 0;
    rowTables_.clear();
    return std::exchange(changed_, {});
}

quint64 Session::rowNotesEnd(const QString &table) const
{
    const auto it = rowNotes_.constFind(table);
    return it == rowNotes_.cend() ? 0 : it->end();
}

std::optional<std::vector<qint64>> Session::rowsChangedSince(const QString &table, quint64 position) const
{
    const auto it = rowNotes_.constFind(table);
    if (it == rowNotes_.cend())
        return position == 0 ? std::optional<std::vector<qint64>>(std::vector<qint64>()) : std::nullopt;
    // Too old (below start), ahead of the notes (past end), or at or after a whole-table mark:
    // each gives nothing.
    if (position < it->start || position > it->end() || (it->whole && *it->whole >= position))
        return std::nullopt;
    return std::vector<qint64>(it->rows.begin() + std::ptrdiff_t(position - it->start), it->rows.end());
}

// --- statements ---------------------------------------------------------------------

Session::StatementUse::StatementUse(Session &session, const QString &sql) : session_(session)
{
    SQLite::Statement &shared = session.cached(sql);
    // The same SQL already running, as when a row callback runs a nested select of it, cannot
    // share the statement, so a private one is prepared and dies with this object.
    if (session.inUse_.contains(&shared)) {
        own_ = std::make_unique<SQLite::Statement>(session.database_, utf8(sql));
        statement_ = own_.get();
    } else {
        statement_ = &shared;
        session.inUse_.insert(statement_);
    }
}

Session::StatementUse::~StatementUse()
{
    // Reset so the cached statement can be bound and run again; only a shared statement is
    // released from inUse_.
    statement_->tryReset();
    if (!own_)
        session_.inUse_.remove(statement_);
}

SQLite::Statement &Session::cached(const QString &sql)
{
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return **it;
    // At 256 statements both caches are dropped, but only while none is in use; writeStatements_
    // holds raw pointers into statements_ and must go with it.
    if (statements_.size() >= 256 && inUse_.isEmpty()) {
        writeStatements_.clear();
        statements_.clear();
    }
    auto statement = std::make_shared<SQLite::Statement>(database_, utf8(sql));
    statements_.insert(sql, statement);
    return *statement;
}

void Session::bind(SQLite::Statement &statement, int index, const SqlValue &value)
{
    struct {
        SQLite::Statement &s;
        int i;
        void operator()(std::monostate) const { s.bind(i); }
        void operator()(qint64 v) const { s.bind(i, int64_t(v)); }
        void operator()(double v) const { s.bind(i, v); }
        void operator()(const QString &v) const { s.bind(i, v.toStdString()); }
    } visitor{statement, index};
    std::visit(visitor, value);
}

void Session::bindAll(SQLite::Statement &statement, const QList<SqlValue> &args, int first)
{
    for (int i = 0; i < args.size(); ++i)
        bind(statement, first + i, args[i]);
}

SqlValue Session::columnValue(SQLite::Statement &statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return qint64(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_NULL:
        return {};
    default: {
        const char *text = column.getText();
        return QString::fromUtf8(text, column.getBytes());
    }
    }
}

int Session::runChanges(SQLite::Statement &statement)
{
    statement.exec();
    // getChanges counts the latest INSERT, UPDATE or DELETE, which may be an earlier one after
    // other statements; execute checks the total count instead.
    return statement.getChanges();
}

// --- writes -------------------------------------------------------------------------

void Session::write(const ColumnMap &map, WriteMode mode)
{
    const TableInfo &table = map.table();
    // The SQL depends only on table, column set and mode, so it is built once per such key; only
    // the bound values change between calls.
    const auto key = std::make_tuple(&table, map.mask(), int(mode));
    SQLite::Statement *statement = nullptr;
    if (auto it = writeStatements_.find(key); it != writeStatements_.end()) {
        statement = it->second;
    } else {
        QStringList names;
        QStringList marks;
        QStringList updates;
        for (int i = 0; i < map.size(); ++i) {
            const QString name = quoted(table.column(map.columnAt(i)).name);
            names.append(name);
            marks.append(QStringLiteral("?"));
            // The column at index 0 is never set on a clash. Example: columns 0 and 2 give INSERT
            // INTO t (c0, c2) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET c2 = excluded.c2.
            if (map.columnAt(i) != 0)
                updates.append(name + QStringLiteral(" = excluded.") + name);
        }
        QString sql = QStringLiteral("INSERT INTO ") + quoted(table.sqlName());
        sql += names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                               : QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                + marks.join(QStringLiteral(", ")) + u')';
        if (mode == WriteMode::InsertOrUpdate) {
            sql += QStringLiteral(" ON CONFLICT (") + quoted(table.keyColumn().name) + u')';
            sql += updates.isEmpty() ? QStringLiteral(" DO NOTHING")
                                     : QStringLiteral(" DO UPDATE SET ") + updates.join(QStringLiteral(", "));
        }
        statement = &cached(sql);
        writeStatements_.emplace(key, statement);
    }
    // write binds the cached statement directly, not through StatementUse, so it must not be
    // mid-run elsewhere; it is reset on success and on failure so the next call finds it ready.
    Q_ASSERT(!inUse_.contains(statement));
    for (int i = 0; i < map.size(); ++i)
        bind(*statement, i + 1, map.valueAt(i));
    int changes = 0;
    try {
        changes = runChanges(*statement);
    } catch (...) {
        statement->tryReset();
        throw;
    }
    statement->tryReset();
    if (changes > 0)
        noteChanged(table.sqlName());
}

int Session::updateRows(const ColumnMap &map, const Condition &where)
{
    const TableInfo &table = map.table();
    QStringList sets;
    QList<SqlValue> args;
    for (int i = 0; i < map.size(); ++i) {
        sets.append(quoted(table.column(map.columnAt(i)).name) + QStringLiteral(" = ?"));
        args.append(map.valueAt(i));
    }
    QString sql = QStringLiteral("UPDATE ") + quoted(table.sqlName()) + QStringLiteral(" SET ")
        + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    // Placeholders read left to right, so set values bind before the condition's values; an empty
    // condition updates every row.
    return execute(sql, args + where.args(), {table.sqlName()});
}

int Session::deleteRows(const TableInfo &table, const Condition &where)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoted(table.sqlName());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql();
    return execute(sql, where.args(), {table.sqlName()});
}

// --- raw SQL ------------------------------------------------------------------------

QList<SqlRow> Session::rawSelect(const QString &sql, const QList<SqlValue> &args)
{
    QList<SqlRow> rows;
    std::shared_ptr<QStringList> names;
    forEachRow(sql, args, [&](SQLite::Statement &statement) {
        const int count = statement.getColumnCount();
        if (!names) {
            names = std::make_shared<QStringList>();
            for (int i = 0; i < count; ++i)
                names->append(QString::fromUtf8(statement.getColumnName(i)));
        }
        QList<SqlValue> values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(columnValue(statement, i));
        rows.append(SqlRow(names, std::move(values)));
    });
    return rows;
}

int Session::execute(const QString &sql, const QList<SqlValue> &args, const QSet<QString> &writes)
{
    const int before = database_.getTotalChanges();
    int changes = 0;
    {
        StatementUse use(*this, sql);
        bindAll(use.statement(), args, 1);
        changes = runChanges(use.statement());
    }
    // Compares the connection's total change count, so a statement that changed no rows announces
    // no tables.
    if (database_.getTotalChanges() != before) {
        for (const QString &table : writes)
            noteChanged(table);
    }
    return changes;
}

// --- transactions -------------------------------------------------------------------

Session::TransactionScope::TransactionScope(Session &session) : session_(session)
{
    // Only the outermost scope begins a transaction; a nested one opens a savepoint named by
    // depth, as peld_nested_1 at depth 1, so each open level has its own name.
    if (session_.depth_ == 0) {
        session_.database_.exec("BEGIN");
    } else {
        savepoint_ = QStringLiteral("peld_nested_%1").arg(session_.depth_);
        session_.database_.exec(utf8(QStringLiteral("SAVEPOINT ") + savepoint_));
    }
    ++session_.depth_;
}

void Session::TransactionScope::commit()
{
    if (savepoint_.isEmpty())
        session_.database_.exec("COMMIT");
    else
        session_.database_.exec(utf8(QStringLiteral("RELEASE ") + savepoint_));
    done_ = true;
    --session_.depth_;
}

Session::TransactionScope::~TransactionScope()
{
    if (done_)
        return;
    // depth_ drops before the rollback runs, so it stays right even when the rollback fails.
    --session_.depth_;
    try {
        if (savepoint_.isEmpty()) {
            session_.database_.exec("ROLLBACK");
        } else {
            // ROLLBACK TO leaves the savepoint open, so a RELEASE follows to close it.
            session_.database_.exec(utf8(QStringLiteral("ROLLBACK TO ") + savepoint_));
            session_.database_.exec(utf8(QStringLiteral("RELEASE ") + savepoint_));
        }
    } catch (const SQLite::Exception &) {
        // The engine may already have rolled back (after a full disk, for one); either way
        // nothing of the transaction stays.
    }
}

// --- schema -------------------------------------------------------------------------

qint64 Session::userVersion()
{
    // Through quint32, a stored value read back as a negative int returns to its unsigned form: -1
    // becomes 4294967295.
    return qint64(quint32(database_.execAndGet("PRAGMA user_version").getInt()));
}

void Session::setUserVersion(int version)
{
    database_.exec("PRAGMA user_version = " + std::to_string(version));
}

void Session::createTable(const TableInfo &table, int version)
{
    database_.exec(utf8(table.createSql(version)));
    // Creation reports no rows to the hook, so the table is both noted changed and marked whole.
    noteChanged(table.sqlName());
    noteWholeTable(table.sqlName());
}

} // namespace peld
