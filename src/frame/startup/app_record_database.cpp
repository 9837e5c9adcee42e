#include "frame/startup/app_record_database.h"

#include "core/errors.h"
#include "store/app_database.h"
#include "store/session.h"
#include "store/sql_value.h"
#include "store/table.h"
#include "store/insurance_due.h"
#include "store/vehicle_type_normalisation.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <future>
#include <optional>
#include <utility>

namespace peld {

AppRecordDatabase::AppRecordDatabase(std::unique_ptr<AppDatabase> database) : database_(std::move(database)) {}

std::unique_ptr<AppRecordDatabase> AppRecordDatabase::openLive(const AppPaths &paths, const Clock &clock)
{
    return std::make_unique<AppRecordDatabase>(std::make_unique<AppDatabase>(paths, clock));
}

AppRecordDatabase::~AppRecordDatabase() = default;

namespace {

// The ids of a table as one number: the row count and the sum of a 64-bit FNV-1a hash of
// each id and the row it names, added up in any order. An aggregate of our own, so that
// each row costs one call.
struct IdsSum {
    quint64 rows;
    quint64 hashes;
};

void idsStep(sqlite3_context *context, int, sqlite3_value **values)
{
    auto *sum = static_cast<IdsSum *>(sqlite3_aggregate_context(context, sizeof(IdsSum)));
    if (!sum)
        return sqlite3_result_error_nomem(context);
    const auto *bytes = static_cast<const unsigned char *>(sqlite3_value_blob(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    quint64 hash = 14695981039346656037ull;
    for (int i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    hash ^= quint64(sqlite3_value_int64(values[1]));
    hash *= 1099511628211ull;
    ++sum->rows;
    sum->hashes += hash;
}

void idsFinal(sqlite3_context *context)
{
    const auto *sum = static_cast<IdsSum *>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? qint64(sum->hashes + sum->rows * 0x9E3779B97F4A7C15ull) : 0);
}

QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// The ids of `table` (see idsStep) read from `from` ("NOT INDEXED", or "INDEXED BY" an
// index): the table's own rows, or the entries of its index.
qint64 idsOf(SQLite::Database &db, const QString &table, const QString &from)
{
    SQLite::Statement read(
        db, QStringLiteral("SELECT peld_ids(\"id\", rowid) FROM %1 %2").arg(quoted(table), from).toStdString());
    return read.executeStep() ? read.getColumn(0).getInt64() : 0;
}

// The page check does not compare an index with its table: an index whose entries were
// overwritten passes it, and then a record in the list is not found by its id, and a
// change or a merge by id misses it. Each index is read whole once and compared with the
// ids of its table's rows. Gives the tables whose index does not match.
QStringList tablesWithDamagedIndexes(SQLite::Database &db, const QStringList &tables)
{
    sqlite3_create_function_v2(db.getHandle(), "peld_ids", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               idsStep, idsFinal, nullptr);
    QStringList damaged;
    for (const QString &table : tables) {
        SQLite::Statement indexes(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
        indexes.bind(1, table.toStdString());
        std::optional<qint64> rows;
        while (indexes.executeStep()) {
            const QString index = QString::fromStdString(indexes.getColumn(0).getString());
            if (!rows)
                rows = idsOf(db, table, QStringLiteral("NOT INDEXED"));
            if (idsOf(db, table, QStringLiteral("INDEXED BY ") + quoted(index)) != *rows) {
                damaged << table;
                break;
            }
        }
    }
    return damaged;
}

} // namespace

QFuture<void> AppRecordDatabase::probe()
{
    QStringList tables;
    for (const TableBase *table : database_->allSchemaEntities())
        tables << table->entityName();
    const QString file = database_->filePath();
    // Being the first statement, it opens the file and runs an upgrade that is due; the
    // checks then find a damaged page or index before any screen reads one. The indexes
    // are read over a connection of their own while the pages are checked, so that a
    // start takes hardly longer than the page check alone.
    return database_->run([tables, file](Session &session) {
        auto indexes = std::async(std::launch::async, [tables, file] {
            SQLite::Database own(file.toStdString(), SQLite::OPEN_READONLY);
            own.setBusyTimeout(5000);
            return tablesWithDamagedIndexes(own, tables);
        });
        QStringList found;
        {
            SQLite::Statement check(session.database(), "PRAGMA quick_check");
            while (check.executeStep())
                found << QString::fromStdString(check.getColumn(0).getString());
        }
        const QStringList unmatched = indexes.get();
        if (found != QStringList{QStringLiteral("ok")})
            throw DamagedRecords(QStringLiteral("The records file is damaged: %1").arg(found.mid(0, 3).join(QStringLiteral("; "))));
        if (!unmatched.isEmpty())
            throw DamagedRecords(QStringLiteral("The records file is damaged: the index of %1 does not match its rows.")
                                     .arg(unmatched.join(QStringLiteral(", "))));
    }).onFailed([](const SQLite::Exception &e) {
        // A page so damaged that a check itself stops on it.
        if (e.getErrorCode() == SQLITE_CORRUPT)
            throw DamagedRecords(QString::fromUtf8(e.what()));
        throw;
    });
}

QFuture<void> AppRecordDatabase::refreshAllInsuranceDue(const Clock &clock)
{
    return peld::refreshAllInsuranceDue(*database_, clock);
}

QFuture<void> AppRecordDatabase::normaliseVehicleTypes(const Clock &clock)
{
    return peld::normaliseVehicleTypes(*database_, clock).then([](int) {});
}

QFuture<bool> AppRecordDatabase::holdsRecords()
{
    QStringList tables;
    for (const TableBase *table : database_->allSchemaEntities())
        tables << QStringLiteral("EXISTS (SELECT 1 FROM \"%1\")").arg(table->entityName());
    // Table names are our own constants, never outside input.
    return database_->rawSelect(QStringLiteral("SELECT ") + tables.join(QStringLiteral(" OR ")))
        .then([](const QList<SqlRow> &rows) {
            return !rows.isEmpty() && rows.first().size() > 0 && fromSqlValue<bool>(rows.first().at(0)).value.value_or(false);
        });
}

QFuture<void> AppRecordDatabase::replaceWithEmpty() { return database_->replaceWithEmpty(); }

QFuture<void> AppRecordDatabase::close() { return database_->close(); }

} // namespace peld
