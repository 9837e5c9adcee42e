#include "frame/startup/app_record_database.h"

#include "core/errors.h"
#include "store/app_database.h"
#include "store/sql_value.h"
#include "store/table.h"
#include "store/insurance_due.h"
#include "store/vehicle_type_normalisation.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace peld {

AppRecordDatabase::AppRecordDatabase(std::unique_ptr<AppDatabase> database) : database_(std::move(database)) {}

std::unique_ptr<AppRecordDatabase> AppRecordDatabase::openLive(const AppPaths &paths, const Clock &clock)
{
    return std::make_unique<AppRecordDatabase>(std::make_unique<AppDatabase>(paths, clock));
}

AppRecordDatabase::~AppRecordDatabase() = default;

QFuture<void> AppRecordDatabase::probe()
{
    // Being the first statement, it opens the file and runs an upgrade that is due; the
    // check then finds a damaged page before any screen reads one.
    return database_->rawSelect(QStringLiteral("PRAGMA quick_check")).then([](const QList<SqlRow> &rows) {
        QStringList found;
        for (const SqlRow &row : rows) {
            if (row.size() > 0)
                found << fromSqlValue<QString>(row.at(0)).value.value_or(QString());
        }
        if (found != QStringList{QStringLiteral("ok")})
            throw DamagedRecords(QStringLiteral("The records file is damaged: %1").arg(found.mid(0, 3).join(QStringLiteral("; "))));
    }).onFailed([](const SQLite::Exception &e) {
        // A page so damaged that the check itself stops on it.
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

QFuture<void> AppRecordDatabase::close() { return database_->close(); }

} // namespace peld
