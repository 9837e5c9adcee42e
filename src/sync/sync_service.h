#pragma once

#include "sync/safety_copies.h"
#include "sync/sync_busy.h"
#include "sync/sync_document.h"
#include "sync/sync_summary.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace peld {

class AppDatabase;
class BundleReader;
class Clock;
class LocationTypeService;
class VehicleMakeService;
class VehicleTypeService;

// File names taken from rows: `photos` and `documents`, each in row order, repeats kept.
struct SyncFileLists {
    QStringList photos;
    QStringList documents;
};

// What an export of a sync bundle wrote.
struct BundleExportResult {
    int photos = 0;
    int documents = 0;
    int missing = 0;  // live rows with an acceptable name whose file is not on this device
    qint64 bytes = 0; // photo and document data only
};

// Builds, reads and merges the sync document, and writes and merges sync bundles. Made
// once at start-up; every operation runs on the interface thread and waits for the
// database worker and the file system without blocking it.
class SyncService {
public:
    struct Folders {
        QString photos;
        QString documents;
        QString backups; // where the "before-import-" safety copies go
    };
    // Whether a merge may go on when its safety copy cannot be written (it is tried
    // either way). `alreadyTaken`: a later merge of one sync, whose first merge wrote the
    // copy of this device as it was before the sync; no second copy is written.
    enum class SafetyCopy { required, optional, alreadyTaken };

    SyncService(AppDatabase &database, VehicleTypeService &vehicleTypes, LocationTypeService &locationTypes,
                VehicleMakeService *vehicleMakes, Folders folders, SyncBusy &busy, const Clock &clock);

    const QString &photoDir() const { return folders_.photos; }
    const QString &documentDir() const { return folders_.documents; }
    SyncBusy &busy() const { return busy_; }

    // The document of everything on this device, the nine tables read in one transaction.
    QCoro::Task<QByteArray> buildExportJson();
    // The live, acceptable photo and document names of a document text; never fails.
    static SyncFileLists liveFilesInRecordsText(const QByteArray &text);
    // Live rows' acceptable names whose file is on this device.
    QCoro::Task<SyncFileLists> localLiveFiles();
    // Deleted rows' acceptable names that no live row also names, whether their file
    // exists or not.
    QCoro::Task<SyncFileLists> deletedFileNames();
    // Deletes the local files of deleted rows that no live row names; gives how many.
    QCoro::Task<int> removeDeletedLocalFiles();

    // "yyyyMMdd-HHmm" of the local time now.
    QString stamp() const;
    // "peld-sync-<stamp>.peld".
    QString suggestedFileName() const;

    // Merges a document text into this device (no bundle: no file is copied). Takes the
    // busy flag, or runs under `held`, which the caller already holds.
    QCoro::Task<SyncSummary> mergeRecordsText(QByteArray text);
    QCoro::Task<SyncSummary> mergeRecordsText(QByteArray text, const SyncBusy::Guard &held,
                                              SafetyCopy safetyCopy = SafetyCopy::optional);

    // Writes this device's document and the files of its live photos and documents into
    // a bundle at `path`; an older file there stays as it was unless the export succeeds.
    // Holds the busy flag.
    QCoro::Task<BundleExportResult> buildBundle(QString path);

    // Merges a bundle, or a bare document, from `path`. Holds the busy flag. Fails with a
    // SyncError of the owner's sentence; with SafetyCopyFailed, before anything is merged,
    // when the safety copy is required and could not be written.
    QCoro::Task<SyncSummary> mergeFromFile(QString path, SafetyCopy safetyCopy = SafetyCopy::required);

    // The names of the safety copies that stay, given the names in the folder: the newest
    // five "before-import-" copies, newest first.
    static QStringList safetyCopiesToKeep(const QStringList &names) { return SafetyCopies::toKeep(names); }

    // Called on the database worker after each file a merge copies in, before its row is
    // written: tests stop or fail a merge part-way through it.
    void setAfterFileCopied(std::function<void(const QString &path)> hook);

    // Removes the ".part" files a copy stopped part-way left in the photo and document
    // folders, and the files an earlier merge that did not finish copied in and no row
    // names. Start-up calls it once; every merge again before it begins.
    QCoro::Task<void> clearLeftovers();

private:
    QCoro::Task<SyncSummary> merge(QByteArray text, std::shared_ptr<BundleReader> reader,
                                   SafetyCopy safetyCopy = SafetyCopy::optional);
    // Merges the document's vehicle makes, location and vehicle types into the lists here,
    // and lists the types the vehicles now use; gives the vehicle types new to this device.
    QCoro::Task<QStringList> mergeReferenceLists(std::shared_ptr<const SyncDocument> document);
    ReferenceEntryTexts referenceEntries() const;

    AppDatabase &database_;
    VehicleTypeService &vehicleTypes_;
    LocationTypeService &locationTypes_;
    VehicleMakeService *vehicleMakes_;
    Folders folders_;
    SyncBusy &busy_;
    const Clock &clock_;
    std::function<void(const QString &)> afterFileCopied_;
};

} // namespace peld
