#pragma once

#include "frame/startup/record_database.h"

#include <memory>

namespace peld {

class AppDatabase;
class AppPaths;
class Clock;

// The live (or a sample) AppDatabase as the frame drives it.
class AppRecordDatabase final : public RecordDatabase {
public:
    explicit AppRecordDatabase(std::unique_ptr<AppDatabase> database);
    // The live database in the documents folder; nothing is read yet. `clock` stamps what
    // a schema upgrade makes and must outlive the database.
    static std::unique_ptr<AppRecordDatabase> openLive(const AppPaths &paths, const Clock &clock);
    ~AppRecordDatabase() override;

    AppDatabase &database() const { return *database_; }

    QFuture<void> probe() override;
    QFuture<void> refreshAllInsuranceDue(const Clock &clock) override;
    QFuture<void> normaliseVehicleTypes(const Clock &clock) override;
    QFuture<bool> holdsRecords() override;
    QFuture<void> replaceWithEmpty() override;
    QFuture<void> close() override;

private:
    std::unique_ptr<AppDatabase> database_;
};

} // namespace peld
