#include "frame/app_record_database.h"

#include "store/app_database.h"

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

QFuture<void> AppRecordDatabase::refreshAllInsuranceDue() { return QtFuture::makeReadyFuture(); }

QFuture<void> AppRecordDatabase::normaliseVehicleTypes() { return QtFuture::makeReadyFuture(); }

QFuture<void> AppRecordDatabase::close() { return database_->close(); }

} // namespace peld
