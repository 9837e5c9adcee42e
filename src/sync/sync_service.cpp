#include "sync/sync_service.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/errors.h"
#include "records/document_service.h"
#include "records/location_type_service.h"
#include "records/part_file.h"
#include "records/photo_service.h"
#include "records/stored_file_name.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "store/app_database.h"
#include "store/session.h"
#include "store/store_errors.h"
#include "store/vehicle_type_normalisation.h"
#include "sync/bundle_format.h"
#include "sync/bundle_reader.h"
#include "sync/bundle_writer.h"
#include "sync/file_access_error.h"
#include "sync/merge_copy_list.h"
#include "sync/merge_job.h"
#include "sync/safety_copies.h"
#include "sync/stored_file_rows.h"
#include "sync/sync_log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcSync, "peld.sync")

namespace peld {

using stored_file_rows::acceptedNames;
using stored_file_rows::joined;
using stored_file_rows::liveNamesOf;
using stored_file_rows::rowsWhere;

namespace {

// True when the bytes are valid UTF-8 throughout.
bool isStrictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// The names of the plain files (links to files included) directly inside `folder`.
QSet<QString> fileNamesIn(const QString &folder)
{
    QSet<QString> names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        names.insert(entry.fileName());
    return names;
}

// Deletes each named file of `folder` that exists and no live row uses; gives how many.
int removeFiles(const QString &folder, const QStringList &names)
{
    int removed = 0;
    QSet<QString> done;
    for (const QString &name : names) {
        if (done.contains(name))
            continue;
        done.insert(name);
        const QString path = joined(folder, name);
        if (QFileInfo(path).isFile() && QFile::remove(path))
            ++removed;
        else
            qCDebug(lcSync) << "No file removed for" << name;
    }
    return removed;
}

// Deleted rows' acceptable names that no live row also names: the files that may go.
SyncFileLists unusedDeletedNames(Session &session, const AppDatabase &db)
{
    const auto unused = [](const QStringList &names, const QSet<QString> &live) {
        QStringList kept;
        for (const QString &name : names) {
            if (!live.contains(name))
                kept.append(name);
        }
        return kept;
    };
    return SyncFileLists{
        unused(acceptedNames(rowsWhere(session, db.vehiclePhotos(), true), PhotoService::photoExtensions()),
               liveNamesOf(session, db.vehiclePhotos())),
        unused(acceptedNames(rowsWhere(session, db.vehicleDocuments(), true), DocumentService::documentExtensions()),
               liveNamesOf(session, db.vehicleDocuments()))};
}

QString notReadable() { return QStringLiteral("That file could not be read."); }

// The sync file is sound: this device could not take what it brings.
QString cannotWriteHere(const QString &reason)
{
    return QStringLiteral("Nothing was merged: PELD could not write to this device's disk (%1).").arg(reason);
}

} // namespace

SyncService::SyncService(AppDatabase &database, VehicleTypeService &vehicleTypes, LocationTypeService &locationTypes,
                         VehicleMakeService *vehicleMakes, Folders folders, SyncBusy &busy, const Clock &clock)
    : database_(database), vehicleTypes_(vehicleTypes), locationTypes_(locationTypes), vehicleMakes_(vehicleMakes),
      folders_(std::move(folders)), busy_(busy), clock_(clock)
{
}

ReferenceEntryTexts SyncService::referenceEntries() const
{
    ReferenceEntryTexts lists;
    for (const TypeListEntry &entry : vehicleTypes_.entries())
        lists.vehicleTypes.append(entry.jsonText());
    if (vehicleMakes_) {
        for (const VehicleMakeEntry &entry : vehicleMakes_->entries())
            lists.vehicleMakes.append(entry.jsonText());
    }
    for (const TypeListEntry &entry : locationTypes_.entries())
        lists.locationTypes.append(entry.jsonText());
    return lists;
}

QCoro::Task<QByteArray> SyncService::buildExportJson()
{
    const ReferenceEntryTexts lists = referenceEntries();
    const QDateTime now = clock_.nowUtc();
    const AppDatabase *db = &database_;
    co_return co_await database_.run([db, lists, now](Session &session) {
        const SyncTables tables = session.transaction([db](Session &s) { return SyncTables::readAll(s, *db); });
        return sync_document::write(tables, lists, now);
    });
}

SyncFileLists SyncService::liveFilesInRecordsText(const QByteArray &text)
{
    const sync_document::FileNames names = sync_document::liveFileNames(text);
    return {names.photos, names.documents};
}

QCoro::Task<SyncFileLists> SyncService::localLiveFiles()
{
    const AppDatabase *db = &database_;
    const SyncFileLists named = co_await database_.run([db](Session &session) {
        return SyncFileLists{acceptedNames(rowsWhere(session, db->vehiclePhotos(), false), PhotoService::photoExtensions()),
                             acceptedNames(rowsWhere(session, db->vehicleDocuments(), false),
                                           DocumentService::documentExtensions())};
    });
    co_return co_await runInBackground([named, folders = folders_] {
        SyncFileLists present;
        for (const QString &name : named.photos) {
            if (QFileInfo(joined(folders.photos, name)).isFile())
                present.photos.append(name);
        }
        for (const QString &name : named.documents) {
            if (QFileInfo(joined(folders.documents, name)).isFile())
                present.documents.append(name);
        }
        return present;
    });
}

QCoro::Task<SyncFileLists> SyncService::deletedFileNames()
{
    const AppDatabase *db = &database_;
    co_return co_await database_.run([db](Session &session) { return unusedDeletedNames(session, *db); });
}

QCoro::Task<int> SyncService::removeDeletedLocalFiles()
{
    const AppDatabase *db = &database_;
    const SyncFileLists doomed =
        co_await database_.run([db](Session &session) { return unusedDeletedNames(session, *db); });
    co_return co_await runInBackground([doomed, folders = folders_] {
        return removeFiles(folders.photos, doomed.photos) + removeFiles(folders.documents, doomed.documents);
    });
}

QString SyncService::stamp() const
{
    return clock_.nowUtc().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmm"));
}

QString SyncService::suggestedFileName() const { return QStringLiteral("peld-sync-") + stamp() + QStringLiteral(".peld"); }

QCoro::Task<void> SyncService::clearLeftovers()
{
    const AppDatabase *db = &database_;
    co_await database_.run([db, folders = folders_](Session &session) {
        removeLeftoverPartFiles(folders.photos);
        removeLeftoverPartFiles(folders.documents);
        MergeCopyList::clearLeftover(folders.photos, PhotoService::photoExtensions(),
                                     liveNamesOf(session, db->vehiclePhotos()));
        MergeCopyList::clearLeftover(folders.documents, DocumentService::documentExtensions(),
                                     liveNamesOf(session, db->vehicleDocuments()));
    });
}

void SyncService::setAfterFileCopied(std::function<void(const QString &)> hook) { afterFileCopied_ = std::move(hook); }

QCoro::Task<SyncSummary> SyncService::mergeRecordsText(QByteArray text)
{
    const SyncBusy::Guard guard = busy_.acquire();
    co_return co_await merge(std::move(text), nullptr);
}

QCoro::Task<SyncSummary> SyncService::mergeRecordsText(QByteArray text, const SyncBusy::Guard &,
                                                       SafetyCopy safetyCopy)
{
    co_return co_await merge(std::move(text), nullptr, safetyCopy);
}

QCoro::Task<QStringList> SyncService::mergeReferenceLists(std::shared_ptr<const SyncDocument> document)
{
    if (vehicleMakes_)
        vehicleMakes_->mergeEntries(document->vehicleMakes);
    locationTypes_.mergeEntries(document->locationTypes);
    const std::vector<StorageLocation> locations = co_await database_.select(
        database_.storageLocations(), Query<StorageLocation>(isNull(&StorageLocation::deletedAt)));
    QStringList locationTypeNames;
    for (const StorageLocation &location : locations)
        locationTypeNames.append(location.locationType);
    locationTypes_.ensureListed(locationTypeNames);

    QStringList newTypes = vehicleTypes_.mergeEntries(document->vehicleTypes).visible;
    const std::vector<Vehicle> vehicles =
        co_await database_.select(database_.vehicles(), Query<Vehicle>(isNull(&Vehicle::deletedAt)));
    for (const Vehicle &vehicle : vehicles) {
        const QString &type = vehicle.vehicleType;
        const QStringList custom = vehicleTypes_.custom();
        if (vehicleTypes_.builtIns().contains(type, Qt::CaseInsensitive) || custom.contains(type, Qt::CaseInsensitive))
            continue;
        if (newTypes.contains(type))
            continue;
        if (!vehicleTypes_.add(type) && !newTypes.contains(type))
            newTypes.append(type);
    }
    co_return newTypes;
}

QCoro::Task<SyncSummary> SyncService::merge(QByteArray text, std::shared_ptr<BundleReader> reader,
                                            SafetyCopy safetyCopy)
{
    co_await clearLeftovers();
    // Every check of the document comes before anything is written.
    // Parsed off the interface thread, and handed over without a copy of its rows.
    std::shared_ptr<const SyncDocument> document = co_await runInBackground(
        [text = std::move(text)] { return std::make_shared<const SyncDocument>(sync_document::read(text)); });

    auto job = std::make_shared<MergeJob>(database_, document, std::move(reader), folders_);
    std::tie(job->photos.localNames, job->documents.localNames) = co_await runInBackground([folders = folders_] {
        return std::pair{fileNamesIn(folders.photos), fileNamesIn(folders.documents)};
    });

    job->lists = referenceEntries();
    job->exportedAt = clock_.nowUtc();
    job->backupFolder = folders_.backups;
    job->backupBase = SafetyCopies::prefix() + stamp();
    job->safetyCopy = safetyCopy;
    job->at = WriteTime::from(clock_);
    job->afterFileCopied = afterFileCopied_;
    co_await MergeJob::runOn(database_, job);
    SyncSummary summary = job->summary();
    summary.filesRemoved = co_await runInBackground(
        [folders = folders_, photos = job->outcome.photoRemovals, documents = job->outcome.documentRemovals] {
            return removeFiles(folders.photos, photos) + removeFiles(folders.documents, documents);
        });

    co_await normaliseVehicleTypes(database_, clock_);
    summary.newVehicleTypes = co_await mergeReferenceLists(document);
    // Tens of thousands of rows are freed off the interface thread.
    runInBackground([rows = std::move(document), done = std::move(job)]() mutable {
        done.reset();
        rows.reset();
    });
    co_return summary;
}

QCoro::Task<BundleExportResult> SyncService::buildBundle(QString path)
{
    const SyncBusy::Guard guard = busy_.acquire();
    struct Snapshot {
        QByteArray document;
        std::vector<VehiclePhoto> photos;
        std::vector<VehicleDocument> documents;
    };
    const ReferenceEntryTexts lists = referenceEntries();
    const QDateTime now = clock_.nowUtc();
    const AppDatabase *db = &database_;
    // The document and the file lists come from one reading of the tables.
    auto snapshot = std::make_shared<Snapshot>(co_await database_.run([db, lists, now](Session &session) {
        return session.transaction([&](Session &s) {
            const SyncTables tables = SyncTables::readAll(s, *db);
            Snapshot taken;
            taken.document = sync_document::write(tables, lists, now);
            for (const VehiclePhoto &photo : tables.vehiclePhotos) {
                if (!photo.deletedAt)
                    taken.photos.push_back(photo);
            }
            for (const VehicleDocument &document : tables.vehicleDocuments) {
                if (!document.deletedAt)
                    taken.documents.push_back(document);
            }
            return taken;
        });
    }));

    co_return co_await runInBackground([snapshot, path, folders = folders_] {
        BundleExportResult result;
        BundleWriter writer(path); // drops the unfinished file when anything below fails
        writer.addBytes(bundle::documentEntry(), snapshot->document);
        const auto addAll = [&](const auto &rows, const QStringList &extensions, const QString &folder,
                                QString (*entryName)(const QString &), int &count) {
            for (const auto &row : rows) {
                if (!isSafeFileName(row.fileName, extensions))
                    continue;
                const QString file = joined(folder, row.fileName);
                if (!QFileInfo(file).isFile()) {
                    ++result.missing;
                    continue;
                }
                result.bytes += writer.addFile(entryName(row.fileName), file);
                ++count;
            }
        };
        addAll(snapshot->photos, PhotoService::photoExtensions(), folders.photos, &bundle::photoEntry, result.photos);
        addAll(snapshot->documents, DocumentService::documentExtensions(), folders.documents,
               &bundle::documentFileEntry, result.documents);
        writer.close();
        return result;
    });
}

QCoro::Task<SyncSummary> SyncService::mergeFromFile(QString path, SafetyCopy safetyCopy)
{
    const SyncBusy::Guard guard = busy_.acquire();
    try {
        const bool bundled = co_await runInBackground([path] { return looksLikeBundle(path); });
        if (!bundled) {
            const QByteArray text = co_await runInBackground([path] {
                const std::unique_ptr<QFile> file = openSyncFile(path);
                if (file->size() > bundle::maxDocumentBytes)
                    throw SyncError(QStringLiteral("That file is too large to be a PELD sync file."));
                QByteArray bytes = file->readAll();
                if (bytes.size() != file->size() || !isStrictUtf8(bytes))
                    throw FileAccessError(file->errorString());
                return bytes;
            });
            co_return co_await merge(text, nullptr, safetyCopy);
        }
        std::shared_ptr<BundleReader> reader = co_await runInBackground(
            [path] { return std::shared_ptr<BundleReader>(BundleReader::open(path)); });
        const QByteArray text = co_await runInBackground([reader] { return reader->readDocument(); });
        if (!isStrictUtf8(text)) {
            reader->close();
            throw SyncError(QStringLiteral("That file is not a PELD sync file."));
        }
        std::optional<SyncSummary> summary;
        std::exception_ptr failure;
        try {
            summary = co_await merge(text, reader, safetyCopy);
        } catch (...) {
            failure = std::current_exception();
        }
        reader->close();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*summary);
    } catch (const BundleError &e) {
        throw SyncError(e.message());
    } catch (const FileWriteError &e) {
        // The sync file is sound: this device could not take what it brings.
        qCDebug(lcSync) << "Could not write while merging:" << e.message();
        throw SyncError(cannotWriteHere(e.reason()));
    } catch (const FileAccessError &e) {
        qCDebug(lcSync) << "Sync file not readable:" << e.message();
        throw SyncError(notReadable());
    } catch (const std::exception &e) {
        // The records file itself could not grow: the merge was undone with its transaction.
        const std::optional<QString> failure = engineWriteFailure(e);
        if (!failure)
            throw;
        qCDebug(lcSync) << "The engine could not write while merging:" << *failure;
        throw SyncError(cannotWriteHere(*failure));
    }
}

} // namespace peld
