#include "frame/app_record_database.h"

#include "core/clock.h"
#include "store/app_database.h"
#include "store/insurance_due.h"
#include "store/vehicle_type_normalisation.h"

namespace peld {

AppRecordDatabase::AppRecordDatabase(std::unique_ptr<AppDatabase> database) : database_(std::move(database)) {}

std::unique_ptr<AppRecordDatabase> AppRecordDatabase::openLive(const AppPaths &paths)
{
    return std::make_unique<AppRecordDatabase>(std::make_unique<AppDatabase>(paths));
}

AppRecordDatabase::~AppRecordDatabase() = default;

QFuture<void> AppRecordDatabase::probe()
{
    return database_->rawSelect(QStringLiteral("SELECT 1")).then([](const QList<SqlRow> &) {});
}

QFuture<void> AppRecordDatabase::refreshAllInsuranceDue()
{
    return peld::refreshAllInsuranceDue(*database_, SystemClock::instance());
}

QFuture<void> AppRecordDatabase::normaliseVehicleTypes()
{
    return peld::normaliseVehicleTypes(*database_, SystemClock::instance()).then([](int) {});
}

QFuture<void> AppRecordDatabase::close() { return database_->close(); }

} // namespace peld
