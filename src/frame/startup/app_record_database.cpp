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

#include <algorithm>
#include <cstring>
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
// each row costs one call. Read from an index in its order (a third argument: whether the
// index is unique), it also holds each key to the one before: an index whose entries are
// out of order keeps every id and row, yet a lookup in it misses some. It then gives NULL.
struct IdsSum {
    quint64 rows;
    quint64 hashes;
    bool disordered;
    int previousType;
    qint64 previousRow;
    double previousNumber;
    unsigned char *previous; // the bytes of the previous text or blob key (sqlite3_malloc)
    int previousSize;
    int previousRoom;
};

// SQLite's order of storage classes in an index: NULL, numbers, text, blobs.
int storageRank(int type)
{
    switch (type) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1;
    case SQLITE_TEXT:
        return 2;
    default:
        return 3;
    }
}

// Compares a key with the one kept in `sum` as the index's default (binary) order does:
// below 0 when it sorts before it.
int compareWithPrevious(const IdsSum &sum, int type, double number, const unsigned char *bytes, int size)
{
    const int rank = storageRank(type);
    const int previousRank = storageRank(sum.previousType);
    if (rank != previousRank)
        return rank < previousRank ? -1 : 1;
    if (rank == 0)
        return 0;
    if (rank == 1)
        return number < sum.previousNumber ? -1 : number > sum.previousNumber ? 1 : 0;
    const int common = std::min(size, sum.previousSize);
    const int bytesOrder = common > 0 ? std::memcmp(bytes, sum.previous, size_t(common)) : 0;
    if (bytesOrder != 0)
        return bytesOrder;
    return size < sum.previousSize ? -1 : size > sum.previousSize ? 1 : 0;
}

// Holds the key (of storage class `type`) to the one before, then keeps it.
bool followInOrder(IdsSum &sum, int type, double number, const unsigned char *bytes, int size, qint64 row, bool unique)
{
    if (sum.rows > 0) {
        const int order = compareWithPrevious(sum, type, number, bytes, size);
        // A unique index holds each key once (NULLs apart), and equal keys by their rows.
        if (order < 0 || (order == 0 && ((unique && type != SQLITE_NULL) || row <= sum.previousRow)))
            sum.disordered = true;
    }
    if (size > sum.previousRoom) {
        auto *room = static_cast<unsigned char *>(sqlite3_realloc(sum.previous, size));
        if (!room)
            return false;
        sum.previous = room;
        sum.previousRoom = size;
    }
    if (size > 0)
        std::memcpy(sum.previous, bytes, size_t(size));
    sum.previousSize = size;
    sum.previousType = type;
    sum.previousNumber = number;
    sum.previousRow = row;
    return true;
}

void idsStep(sqlite3_context *context, int count, sqlite3_value **values)
{
    auto *sum = static_cast<IdsSum *>(sqlite3_aggregate_context(context, sizeof(IdsSum)));
    if (!sum)
        return sqlite3_result_error_nomem(context);
    // The storage class and number first: reading the bytes may change what the value holds.
    const int type = sqlite3_value_type(values[0]);
    const double number = type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_value_double(values[0]) : 0.0;
    const auto *bytes = static_cast<const unsigned char *>(sqlite3_value_blob(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    const qint64 row = sqlite3_value_int64(values[1]);
    quint64 hash = 14695981039346656037ull;
    for (int i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    hash ^= quint64(row);
    hash *= 1099511628211ull;
    const bool inIndexOrder = count == 3;
    if (inIndexOrder && !sum->disordered
        && !followInOrder(*sum, type, number, bytes, size, row, sqlite3_value_int(values[2]) != 0))
        return sqlite3_result_error_nomem(context);
    ++sum->rows;
    sum->hashes += hash;
}

void idsFinal(sqlite3_context *context)
{
    auto *sum = static_cast<IdsSum *>(sqlite3_aggregate_context(context, 0));
    if (sum)
        sqlite3_free(sum->previous);
    if (sum && sum->disordered)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, sum ? qint64(sum->hashes + sum->rows * 0x9E3779B97F4A7C15ull) : 0);
}

QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// The ids of `table` (see idsStep), its own rows read in any order.
qint64 idsOfRows(SQLite::Database &db, const QString &table)
{
    SQLite::Statement read(
        db, QStringLiteral("SELECT peld_ids(\"id\", rowid) FROM %1 NOT INDEXED").arg(quoted(table)).toStdString());
    return read.executeStep() ? read.getColumn(0).getInt64() : 0;
}

// The ids of the entries of `index`, read in its order; nothing when an index on the id
// alone has them out of order.
std::optional<qint64> idsOfIndex(SQLite::Database &db, const QString &table, const QString &index, bool unique)
{
    // Only an index on the id alone holds its entries in the order of the ids.
    SQLite::Statement columns(db, "SELECT group_concat(name, ',') FROM pragma_index_info(?)");
    columns.bind(1, index.toStdString());
    const bool onId = columns.executeStep() && columns.getColumn(0).getString() == "id";
    // The third argument, whether the index is unique, has peld_ids hold each key to the one before.
    const QString inOrder = !onId ? QString() : unique ? QStringLiteral(", 1") : QStringLiteral(", 0");
    SQLite::Statement read(db, QStringLiteral("SELECT peld_ids(\"id\", rowid%3) FROM %1 INDEXED BY %2")
                                   .arg(quoted(table), quoted(index), inOrder)
                                   .toStdString());
    if (!read.executeStep())
        return 0;
    if (read.getColumn(0).isNull())
        return std::nullopt;
    return read.getColumn(0).getInt64();
}

// The page check does not compare an index with its table, nor see entries out of order:
// an index whose entries were overwritten or swapped passes it, and then a record in the
// list is not found by its id, and a change or a merge by id misses it. Each index is read
// whole once, in its order, and compared with the ids of its table's rows. Gives what is
// wrong, in the owner's words; nothing when every index is sound.
std::optional<QString> damagedIndexes(SQLite::Database &db, const QStringList &tables)
{
    sqlite3_create_function_v2(db.getHandle(), "peld_ids", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               idsStep, idsFinal, nullptr);
    QStringList unmatched;
    QStringList disordered;
    for (const QString &table : tables) {
        SQLite::Statement indexes(db, "SELECT name, \"unique\" FROM pragma_index_list(?)");
        indexes.bind(1, table.toStdString());
        std::optional<qint64> rows;
        while (indexes.executeStep()) {
            const QString index = QString::fromStdString(indexes.getColumn(0).getString());
            if (!rows)
                rows = idsOfRows(db, table);
            const std::optional<qint64> entries = idsOfIndex(db, table, index, indexes.getColumn(1).getInt() != 0);
            if (!entries) {
                disordered << table;
                break;
            }
            if (*entries != *rows) {
                unmatched << table;
                break;
            }
        }
    }
    QStringList found;
    if (!unmatched.isEmpty())
        found << QStringLiteral("the index of %1 does not match its rows").arg(unmatched.join(QStringLiteral(", ")));
    if (!disordered.isEmpty())
        found << QStringLiteral("the entries of the index of %1 are out of order")
                     .arg(disordered.join(QStringLiteral(", ")));
    if (found.isEmpty())
        return std::nullopt;
    return found.join(QStringLiteral("; "));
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
            return damagedIndexes(own, tables);
        });
        QStringList found;
        {
            SQLite::Statement check(session.database(), "PRAGMA quick_check");
            while (check.executeStep())
                found << QString::fromStdString(check.getColumn(0).getString());
        }
        const std::optional<QString> damagedIndex = indexes.get();
        if (found != QStringList{QStringLiteral("ok")})
            throw DamagedRecords(QStringLiteral("The records file is damaged: %1").arg(found.mid(0, 3).join(QStringLiteral("; "))));
        if (damagedIndex)
            throw DamagedRecords(QStringLiteral("The records file is damaged: %1.").arg(*damagedIndex));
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
