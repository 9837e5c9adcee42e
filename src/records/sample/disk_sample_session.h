#pragma once

#include "core/app_paths.h"
#include "core/clock.h"
#include "frame/sample/sample_session.h"

#include <memory>

namespace peld {

class AppDatabase;
class AppRecordDatabase;
class SampleMode;
class SqliteVehicleRepository;
struct SampleDataSet;

// The sample mode's session: made-up records in a database of their own with drawn
// photos, all in one folder that closing deletes.
class DiskSampleSession final : public SampleSession {
public:
    // Opens a fresh session: removes leftovers, writes the made-up records dated from
    // today and draws their pictures, then sets the sample-mode flag `flag` (which must
    // outlive the session; closing clears it). On failure nothing of it is left and the
    // error is passed on.
    static QCoro::Task<std::unique_ptr<SampleSession>> open(AppPaths paths, SampleMode &flag,
                                                            const Clock &clock);
    // The made-up records into `database`, in one transaction, then the insurance dates.
    static QCoro::Task<void> writeData(AppDatabase &database, const SampleDataSet &data, const Clock &clock);

    ~DiskSampleSession() override;

    RecordDatabase &database() override;
    VehicleRepository &repository() override;
    PhotoService &photoService() override { return *photos_; }
    DocumentService &documentService() override { return *documents_; }
    const QString &folder() const { return folder_; }

    QCoro::Task<void> close() override;

private:
    DiskSampleSession() = default;

    SampleMode *flag_ = nullptr;
    QString folder_;
    std::unique_ptr<AppRecordDatabase> database_;
    std::unique_ptr<SqliteVehicleRepository> repository_;
    std::unique_ptr<PhotoService> photos_;
    std::unique_ptr<DocumentService> documents_;
    bool closed_ = false;
};

} // namespace peld
