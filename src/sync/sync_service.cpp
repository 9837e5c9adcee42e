#include "sync/sync_service.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/whole_file.h"
#include "records/document_service.h"
#include "records/file_store.h"
#include "records/location_type_service.h"
#include "records/part_file.h"
#include "records/photo_service.h"
#include "records/picture_file.h"
#include "records/stored_file_name.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "store/app_database.h"
#include "store/insurance_due.h"
#include "store/session.h"
#include "store/store_errors.h"
#include "store/vehicle_type_normalisation.h"
#include "sync/bundle_format.h"
#include "sync/bundle_reader.h"
#include "sync/bundle_writer.h"
#include "sync/file_access_error.h"
#include "sync/merge_plan.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <filesystem>
#include <cerrno>

Q_LOGGING_CATEGORY(lcSync, "peld.sync")

namespace peld {

namespace {

const QString safetyPrefix = QStringLiteral("before-import-");

QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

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

// The names of the rows that the file-name rule accepts, in row order.
template <typename R>
QStringList acceptedNames(const std::vector<R> &rows, const QStringList &extensions)
{
    QStringList names;
    for (const R &row : rows) {
        if (isSafeFileName(row.fileName, extensions))
            names.append(row.fileName);
    }
    return names;
}

template <typename R>
std::vector<R> rowsWhere(Session &session, const Table<R> &table, bool deleted)
{
    return session.select(table, Query<R>(deleted ? isNotNull(&R::deletedAt) : isNull(&R::deletedAt)));
}

template <typename R>
QSet<QString> liveNamesOf(Session &session, const Table<R> &table)
{
    QSet<QString> names;
    for (const R &row : rowsWhere(session, table, false))
        names.insert(row.fileName);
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

// Writes the safety copy `text` into `folder` as "<base>.json" (a copy made earlier in the
// same minute keeps its own name: "<base>-2.json" and so on), then removes all but the
// newest copies. Gives the copy's path, or the system's reason when it could not be
// written; never fails: the merge decides whether it goes on without it.
struct SafetyCopyResult {
    std::optional<QString> path;
    QString failure;
};

SafetyCopyResult saveSafetyCopy(const QString &folder, const QString &base, const QByteArray &text)
{
    try {
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
        if (made)
            return {std::nullopt, QStringLiteral("the folder %1 could not be created (%2)")
                                      .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(made.message()))};
        QString path = joined(folder, base + QStringLiteral(".json"));
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = joined(folder, base + QStringLiteral("-%1.json").arg(n));
        if (const std::optional<QString> failure = writeWholeFile(path, text)) {
            qCWarning(lcSync) << "Could not write the safety copy" << path << *failure;
            return {std::nullopt, *failure};
        }
        const QStringList names = QDir(folder).entryList({safetyPrefix + u'*'}, QDir::Files);
        const QStringList kept = SyncService::safetyCopiesToKeep(names);
        for (const QString &name : names) {
            if (!kept.contains(name) && !QFile::remove(joined(folder, name)))
                qCWarning(lcSync) << "Could not remove the old safety copy" << name;
        }
        return {path, {}};
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "No safety copy before the merge:" << e.what();
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

// The list of the files a merge copies into a folder, "<folder>/.merge-copies": each name
// is added before its file is copied, and the list goes once the merge is over and the
// files no row names are gone. A merge stopped part-way (a crash, a power cut) thus
// leaves the list of what it brought in for the next merge to clear.
QString copyListIn(const QString &folder) { return joined(folder, QStringLiteral(".merge-copies")); }

// The names on the copy list of `folder`, those the stored-name rule accepts.
QStringList namesOnCopyList(const QString &folder, const QStringList &extensions)
{
    QStringList names;
    QFile list(copyListIn(folder));
    if (!list.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line);
        if (isSafeFileName(name, extensions))
            names.append(name);
    }
    return names;
}

// Removes the files named in `names` from `folder` that `live` does not hold.
void removeUnnamed(const QString &folder, const QStringList &names, const QSet<QString> &live)
{
    for (const QString &name : names) {
        if (!live.contains(name) && QFile::remove(joined(folder, name)))
            qCDebug(lcSync) << "Removed" << name << "brought in by a merge that did not finish";
    }
}

// One kind of stored file (photos or documents) while a merge runs on the worker.
struct FileKind {
    QString folder;
    const QStringList *extensions;
    QString (*entryName)(const QString &);
    QSet<QString> localNames;
    QStringList pendingRemovals; // deleted after the commit
    QStringList copied;          // names this merge copied in, also on the copy list
    std::unique_ptr<QFile> copyList;
    bool picturesOnly = false; // a file brought in must be a picture of its kind
    int missing = 0;           // live rows whose file the bundle lacks
    int notPictures = 0;       // rows refused because their file is not a picture

    // Puts `name` on the copy list before its file is copied.
    void noteCopy(const QString &name)
    {
        if (!copyList) {
            copyList = std::make_unique<QFile>(copyListIn(folder));
            errno = 0;
            if (!copyList->open(QIODevice::WriteOnly | QIODevice::Append))
                throw FileWriteError(copyList->fileName(), failureOf(*copyList, errno));
        }
        // On the disk before the copy begins, so that a stop part-way leaves its name there.
        std::optional<QString> failed = writeEveryByte(*copyList, name.toUtf8() + '\n');
        if (!failed)
            failed = flushToDisk(*copyList);
        if (failed)
            throw FileWriteError(copyList->fileName(), *failed);
        copied.append(name);
    }

    // Once the merge is over, committed or not: removes the files it copied that no live
    // row names (all of them when its rows were undone), then the copy list.
    void clearCopies(const QSet<QString> &live)
    {
        removeUnnamed(folder, copied, live);
        if (copyList) {
            copyList->close();
            copyList->remove();
        }
    }
};

struct MergeOutcome {
    QList<TableSummary> tables;
    int filesCopied = 0;
    QStringList photoRemovals;
    QStringList documentRemovals;
};

// Everything the merge's transaction needs, handed to the worker whole.
struct MergeJob {
    const AppDatabase *database;
    std::shared_ptr<const SyncDocument> document;
    std::shared_ptr<BundleReader> bundle;
    FileKind photos;
    FileKind documents;
    WriteTime at;
    // The safety copy: the document of the local rows as they are before the merge, with
    // these reference lists and export time, written under this folder and name.
    ReferenceEntryTexts lists;
    QDateTime exportedAt;
    QString backupFolder;
    QString backupBase;
    std::optional<QString> backupPath;
    SyncService::SafetyCopy safetyCopy = SyncService::SafetyCopy::optional;
    std::function<void(const QString &)> afterFileCopied;
    MergeOutcome outcome;

    bool bundleHolds(const FileKind &kind, const QString &name) const
    {
        return bundle && bundle->contains(kind.entryName(name));
    }

    // A photo or document row may come in: its vehicle is known and its name acceptable;
    // when live, its file is here or in the bundle.
    template <typename R>
    bool acceptFile(const R &row, FileKind &kind, const QSet<QString> &knownVehicles) const
    {
        if (!knownVehicles.contains(row.vehicleId) || !isSafeFileName(row.fileName, *kind.extensions))
            return false;
        if (row.deletedAt)
            return true;
        if (kind.localNames.contains(row.fileName) || bundleHolds(kind, row.fileName))
            return true;
        if (bundle)
            ++kind.missing;
        return false;
    }

    // Before a winning photo or document row is written: its file is brought in (live)
    // or marked for deletion once the merge has committed (deleted).
    // False when the row is refused after all: its file is not a picture of its kind.
    template <typename R>
    bool fileStep(const R &row, FileKind &kind)
    {
        if (row.deletedAt) {
            kind.pendingRemovals.append(row.fileName);
            kind.localNames.remove(row.fileName);
            return true;
        }
        if (kind.localNames.contains(row.fileName))
            return true;
        if (!bundleHolds(kind, row.fileName))
            throw SyncError(QStringLiteral("A file listed in the sync data is missing."));
        if (!copyIn(row.fileName, kind)) {
            ++kind.notPictures;
            return false;
        }
        return true;
    }

    // Copies the bundle's file of `name` into the kind's folder; false, and no file left,
    // when it is not a picture of its kind where one is needed.
    bool copyIn(const QString &name, FileKind &kind)
    {
        if (!QDir().mkpath(kind.folder))
            throw FileAccessError(QStringLiteral("Could not create the folder %1.").arg(kind.folder));
        const QString target = joined(kind.folder, name);
        kind.noteCopy(name);
        bundle->extractTo(kind.entryName(name), target);
        // The check an add makes: a photo that is no picture of its kind stays out.
        if (kind.picturesOnly && !isPictureOfItsKind(target, FileStore::extensionOf(name))) {
            QFile::remove(target);
            return false;
        }
        kind.localNames.insert(name);
        ++outcome.filesCopied;
        if (afterFileCopied)
            afterFileCopied(target);
        return true;
    }

    // A live row whose file this device has lost, while the bundle carries it (the row
    // itself the same on both sides, so no table step touched it): the file is put back.
    template <typename R>
    void restoreLostFiles(Session &session, const Table<R> &table, FileKind &kind)
    {
        if (!bundle)
            return;
        QSet<QString> tried;
        for (const QString &name : acceptedNames(rowsWhere(session, table, false), *kind.extensions)) {
            if (kind.localNames.contains(name) || tried.contains(name) || !bundleHolds(kind, name))
                continue;
            tried.insert(name);
            if (!copyIn(name, kind))
                qCWarning(lcSync) << "The bundle's file" << name << "is not a picture; it was left out";
        }
    }

    // After the transaction, committed or undone.
    void clearCopies(Session &session)
    {
        photos.clearCopies(liveNamesOf(session, database->vehiclePhotos()));
        documents.clearCopies(liveNamesOf(session, database->vehicleDocuments()));
    }

    template <typename R, typename Accept, typename BeforeWrite>
    void mergeTable(Session &session, const Table<R> &table, const std::vector<R> &incoming,
                    const std::vector<R> &local, const QString &label, Accept accept, BeforeWrite beforeWrite)
    {
        TableSummary summary;
        summary.label = label;
        std::vector<R> accepted;
        accepted.reserve(incoming.size());
        for (const R &row : incoming) {
            if (accept(row))
                accepted.push_back(row);
            else
                ++summary.skipped;
        }
        const MergePlan<R> plan =
            planMerge(accepted, local, [](const R &r) { return r.id; },
                      [](const R &r) { return r.updatedAt; });
        // Every column of the winner, nulls included, as an update of the row of its id:
        // a field cleared on the other device arrives cleared, and no child row cascades.
        int refusedInserts = 0;
        int refusedUpdates = 0;
        for (const std::vector<R> *rows : {&plan.inserts, &plan.updates}) {
            for (const R &row : *rows) {
                if (!beforeWrite(row)) {
                    ++(rows == &plan.inserts ? refusedInserts : refusedUpdates);
                    ++summary.skipped;
                    continue;
                }
                session.insertOrUpdate(table, Companion<R>::whole(row));
            }
        }
        summary.added = int(plan.inserts.size()) - refusedInserts;
        summary.updated = int(plan.updates.size()) - refusedUpdates;
        summary.unchanged = plan.unchanged;
        outcome.tables.append(summary);
    }

    void run(Session &session)
    {
        const AppDatabase &db = *database;
        const SyncTables &in = document->tables;
        const auto any = [](const auto &) { return true; };
        const auto noFile = [](const auto &) { return true; };

        // The local rows are read once, in this transaction: they make the safety copy,
        // written before anything changes, and they are what the incoming rows meet.
        const SyncTables local = SyncTables::readAll(session, db);
        const SafetyCopyResult copy = saveSafetyCopy(backupFolder, backupBase, sync_document::write(local, lists, exportedAt));
        backupPath = copy.path;
        // Nothing is merged without the copy the owner was promised, unless they said so.
        if (!copy.path && safetyCopy == SyncService::SafetyCopy::required)
            throw SafetyCopyFailed(copy.failure);

        mergeTable(session, db.vehicles(), in.vehicles, local.vehicles, QStringLiteral("Vehicles"), any, noFile);
        QSet<QString> known;
        for (const Vehicle &vehicle : session.select(db.vehicles()))
            known.insert(vehicle.id);
        const auto knownVehicle = [&known](const auto &row) { return known.contains(row.vehicleId); };

        mergeTable(session, db.garages(), in.garages, local.garages, QStringLiteral("Garages"), any, noFile);
        mergeTable(session, db.storageLocations(), in.storageLocations, local.storageLocations,
                   QStringLiteral("Locations"), any, noFile);
        mergeTable(session, db.serviceRecords(), in.serviceRecords, local.serviceRecords,
                   QStringLiteral("Service records"), knownVehicle, noFile);
        mergeTable(session, db.insurancePolicyRecords(), in.insurancePolicies, local.insurancePolicies,
                   QStringLiteral("Insurance policies"), knownVehicle, noFile);
        mergeTable(session, db.fuelRecords(), in.fuelRecords, local.fuelRecords,
                   QStringLiteral("Fuel and charging records"), knownVehicle, noFile);
        mergeTable(session, db.breakdownCovers(), in.breakdownCovers, local.breakdownCovers,
                   QStringLiteral("Breakdown covers"), any, noFile);
        mergeTable(
            session, db.vehiclePhotos(), in.vehiclePhotos, local.vehiclePhotos, QStringLiteral("Photos"),
            [&](const VehiclePhoto &row) { return acceptFile(row, photos, known); },
            [&](const VehiclePhoto &row) { return fileStep(row, photos); });
        mergeTable(
            session, db.vehicleDocuments(), in.vehicleDocuments, local.vehicleDocuments, QStringLiteral("Documents"),
            [&](const VehicleDocument &row) { return acceptFile(row, documents, known); },
            [&](const VehicleDocument &row) { return fileStep(row, documents); });

        restoreLostFiles(session, db.vehiclePhotos(), photos);
        restoreLostFiles(session, db.vehicleDocuments(), documents);
        refreshAllInsuranceDue(session, db, at);

        // A file is only deleted when no live row still names it.
        const QSet<QString> livePhotos = liveNamesOf(session, db.vehiclePhotos());
        const QSet<QString> liveDocuments = liveNamesOf(session, db.vehicleDocuments());
        for (const QString &name : std::as_const(photos.pendingRemovals)) {
            if (!livePhotos.contains(name))
                outcome.photoRemovals.append(name);
        }
        for (const QString &name : std::as_const(documents.pendingRemovals)) {
            if (!liveDocuments.contains(name))
                outcome.documentRemovals.append(name);
        }
    }
};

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

// The whole merge of the rows, on the worker as one transaction.
QCoro::Task<void> mergeRows(AppDatabase &database, std::shared_ptr<MergeJob> job)
{
    co_await database.run([job](Session &session) {
        std::exception_ptr failure;
        try {
            session.transaction([&job](Session &s) { job->run(s); });
        } catch (...) {
            failure = std::current_exception();
        }
        // When the rows were undone, so are the files brought in for them.
        try {
            job->clearCopies(session);
        } catch (const std::exception &e) {
            // Their list stays, for the next merge to clear.
            qCWarning(lcSync) << "Could not clear the files of the merge:" << e.what();
        }
        if (failure)
            std::rethrow_exception(failure);
    });
}

// What a merge of rows came to, before the files it removes and the lists it merges.
SyncSummary summaryOf(const MergeJob &job)
{
    SyncSummary summary;
    summary.backupPath = job.backupPath;
    summary.tables = job.outcome.tables;
    summary.filesCopied = job.outcome.filesCopied;
    summary.photosMissing = job.photos.missing;
    summary.documentsMissing = job.documents.missing;
    summary.notPictures = job.photos.notPictures;
    return summary;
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

QStringList SyncService::safetyCopiesToKeep(const QStringList &names)
{
    // "before-import-<stamp>.json", and "before-import-<stamp>-<n>.json" for the n-th copy
    // of one minute: newest stamp first, then the highest n.
    struct Copy {
        QString name;
        QString stamp;
        int number;
    };
    QList<Copy> copies;
    const QString suffix = QStringLiteral(".json");
    for (const QString &name : names) {
        if (!name.startsWith(safetyPrefix) || !name.endsWith(suffix))
            continue;
        QString rest = name.mid(safetyPrefix.size(), name.size() - safetyPrefix.size() - suffix.size());
        int number = 1;
        const qsizetype dash = rest.lastIndexOf(u'-');
        bool isNumber = false;
        const int n = dash > 0 ? rest.mid(dash + 1).toInt(&isNumber) : 0;
        // The stamp itself holds one dash ("yyyyMMdd-HHmm"); a second one brings the number.
        if (isNumber && rest.count(u'-') >= 2) {
            number = n;
            rest.truncate(dash);
        }
        copies.append({name, rest, number});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.number > b.number;
    });
    QStringList kept;
    for (qsizetype i = 0; i < copies.size() && i < keptSafetyCopies; ++i)
        kept.append(copies[i].name);
    return kept;
}

QCoro::Task<void> SyncService::clearLeftovers()
{
    const AppDatabase *db = &database_;
    co_await database_.run([db, folders = folders_](Session &session) {
        removeLeftoverPartFiles(folders.photos);
        removeLeftoverPartFiles(folders.documents);
        const auto clear = [&session](const QString &folder, const QStringList &extensions, const auto &table) {
            if (!QFileInfo::exists(copyListIn(folder)))
                return;
            removeUnnamed(folder, namesOnCopyList(folder, extensions), liveNamesOf(session, table));
            QFile::remove(copyListIn(folder));
        };
        clear(folders.photos, PhotoService::photoExtensions(), db->vehiclePhotos());
        clear(folders.documents, DocumentService::documentExtensions(), db->vehicleDocuments());
    });
}

void SyncService::setAfterFileCopied(std::function<void(const QString &)> hook) { afterFileCopied_ = std::move(hook); }

QCoro::Task<SyncSummary> SyncService::mergeRecordsText(QByteArray text)
{
    const SyncBusy::Guard guard = busy_.acquire();
    co_return co_await merge(std::move(text), nullptr);
}

QCoro::Task<SyncSummary> SyncService::mergeRecordsText(QByteArray text, const SyncBusy::Guard &)
{
    co_return co_await merge(std::move(text), nullptr);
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

    auto job = std::make_shared<MergeJob>();
    job->database = &database_;
    job->document = document;
    job->bundle = std::move(reader);
    job->photos = FileKind{folders_.photos, &PhotoService::photoExtensions(), &bundle::photoEntry, {}, {}, {}, {}};
    job->documents =
        FileKind{folders_.documents, &DocumentService::documentExtensions(), &bundle::documentFileEntry, {}, {}, {}, {}};
    job->photos.picturesOnly = true;
    std::tie(job->photos.localNames, job->documents.localNames) = co_await runInBackground([folders = folders_] {
        return std::pair{fileNamesIn(folders.photos), fileNamesIn(folders.documents)};
    });

    job->lists = referenceEntries();
    job->exportedAt = clock_.nowUtc();
    job->backupFolder = folders_.backups;
    job->backupBase = safetyPrefix + stamp();
    job->safetyCopy = safetyCopy;
    job->at = WriteTime::from(clock_);
    job->afterFileCopied = afterFileCopied_;
    co_await mergeRows(database_, job);
    SyncSummary summary = summaryOf(*job);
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
