/*
 * Builds and tears down the sample mode's session in a folder of its own, which holds a separate
 * SQLite database, photo and document stores, and rendered PNG pictures for the made-up records.
 * open fills the session step by step and sets the sample-mode flag only after every step has
 * succeeded. On any failure, open closes what it opened, deletes the folder's leftovers and
 * rethrows. close undoes open once: it clears the flag, closes the database and removes the
 * folder, logging its own failures instead of throwing.
 */
#include "records/sample/disk_sample_session.h"

#include "core/errors.h"
#include "core/owner_only.h"
#include "core/whole_file.h"
#include "frame/startup/app_record_database.h"
#include "frame/sample/sample_data.h"
#include "frame/sample/sample_mode.h"
#include "frame/sample/sample_vehicle_picture.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "store/app_database.h"
#include "store/insurance_due.h"
#include "store/sqlite_vehicle_repository.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSampleSession, "peld.sample")

namespace peld {

namespace {

// Copies a QList into the std::vector that insertAll takes.
template <typename R>
std::vector<R> toVector(const QList<R> &list)
{
    return std::vector<R>(list.begin(), list.end());
}

} // namespace

QCoro::Task<void> DiskSampleSession::writeData(AppDatabase &database, const SampleDataSet &data, const Clock &clock)
{
    Batch batch;
    batch.insertAll(database.garages(), toVector(data.garages))
        .insertAll(database.vehicles(), toVector(data.vehicles))
        .insertAll(database.serviceRecords(), toVector(data.serviceRecords))
        .insertAll(database.fuelRecords(), toVector(data.fuelRecords))
        .insertAll(database.insurancePolicyRecords(), toVector(data.insurancePolicies))
        .insertAll(database.breakdownCovers(), toVector(data.breakdownCovers))
        .insertAll(database.vehiclePhotos(), toVector(data.photos));
    co_await database.batch(std::move(batch));
    // Awaited after the batch, so it runs over records that are already written.
    co_await refreshAllInsuranceDue(database, clock);
}

QCoro::Task<std::unique_ptr<SampleSession>> DiskSampleSession::open(AppPaths paths, SampleMode &flag,
                                                                    const Clock &clock)
{
    // Clears whatever an earlier run left before the fresh folder is made.
    co_await deleteLeftovers(paths);
    std::unique_ptr<DiskSampleSession> session(new DiskSampleSession);
    session->flag_ = &flag;
    session->folder_ = root(paths);
    // This throw comes before the try below, so it skips the close-and-delete cleanup.
    if (!makeOwnerOnlyFolder(session->folder_))
        throw UserError(QStringLiteral("Could not create the folder %1.").arg(session->folder_));

    // The exception is stored rather than handled in the catch, because co_await is not allowed
    // inside a handler and the cleanup needs it.
    std::exception_ptr failure;
    try {
        const QDir folder(session->folder_);
        session->database_ = std::make_unique<AppRecordDatabase>(
            AppDatabase::sampleAt(folder.filePath(QStringLiteral("sample.sqlite")), clock));
        AppDatabase &db = session->database_->database();
        // The sample records are dated from the clock's current local time.
        const SampleDataSet data = buildSampleData(clock.nowUtc().toLocalTime());
        co_await writeData(db, data, clock);
        session->repository_ = std::make_unique<SqliteVehicleRepository>(db, clock);
        session->photos_ = co_await PhotoService::createIn(*session->repository_, folder.filePath(QStringLiteral("photos")));
        session->documents_ =
            co_await DocumentService::createIn(*session->repository_, folder.filePath(QStringLiteral("documents")));
        // Maps each spec's file name to a path in the photo folder. A name that fails the store's
        // rule is an error, not a skip.
        FileStore pictures(session->photos_->folder(), PhotoService::photoExtensions());
        for (const SamplePhotoSpec &spec : data.photoSpecs) {
            const QByteArray png = co_await renderSampleVehicle(spec.kind, spec.colour);
            const std::optional<QString> file = pictures.fileFor(spec.fileName);
            if (!file)
                throw UserError(QStringLiteral("Could not write the picture %1.").arg(spec.fileName));
            if (const std::optional<QString> unwritten = writeWholeFile(*file, png))
                throw UserError(QStringLiteral("Could not write the picture %1: %2").arg(spec.fileName, *unwritten));
        }
        // Set last, so the flag is on only when the whole session is ready.
        flag.setActive(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        session->closed_ = true; // the flag was never set
        // Best effort: an error from closing is swallowed, so the original failure is the one
        // rethrown.
        if (session->database_) {
            try {
                co_await session->database_->close();
            } catch (...) {
            }
        }
        // Removes the folder together with anything partly written into it.
        co_await deleteLeftovers(paths);
        std::rethrow_exception(failure);
    }
    co_return session;
}

DiskSampleSession::~DiskSampleSession() = default;

RecordDatabase &DiskSampleSession::database() { return *database_; }

VehicleRepository &DiskSampleSession::repository() { return *repository_; }

QCoro::Task<void> DiskSampleSession::close()
{
    // A second call, or a call after a failed open, does nothing.
    if (closed_)
        co_return;
    closed_ = true;
    // Cleared before the cleanup, so it goes off even if closing or removal then fails.
    flag_->setActive(false);
    try {
        // A failure to close is only logged; the folder is still removed.
        co_await database_->close();
    } catch (const std::exception &e) {
        qCDebug(lcSampleSession) << "Could not close the sample database:" << e.what();
    }
    QString error;
    if (!removeFolder(folder_, &error))
        qCDebug(lcSampleSession).noquote() << "Could not remove sample data: " + error;
}

} // namespace peld
