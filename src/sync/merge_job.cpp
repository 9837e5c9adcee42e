#include "sync/merge_job.h"

#include "records/document_service.h"
#include "records/file_store.h"
#include "records/photo_service.h"
#include "records/picture_file.h"
#include "records/stored_file_name.h"
#include "store/app_database.h"
#include "store/session.h"
#include "sync/bundle_format.h"
#include "sync/bundle_reader.h"
#include "sync/file_access_error.h"
#include "sync/merge_plan.h"
#include "sync/safety_copies.h"
#include "sync/stored_file_rows.h"
#include "sync/sync_log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace peld {

using stored_file_rows::acceptedNames;
using stored_file_rows::joined;
using stored_file_rows::liveNamesOf;
using stored_file_rows::rowsWhere;

MergeJob::FileKind::FileKind(QString folder, const QStringList &extensions, QString (*entryName)(const QString &),
                             bool picturesOnly)
    : folder(folder), extensions(&extensions), entryName(entryName), picturesOnly(picturesOnly),
      copies(std::move(folder))
{
}

MergeJob::MergeJob(const AppDatabase &database, std::shared_ptr<const SyncDocument> document,
                   std::shared_ptr<BundleReader> bundle, const SyncService::Folders &folders)
    : database(&database), document(std::move(document)), bundle(std::move(bundle)),
      photos(folders.photos, PhotoService::photoExtensions(), &bundle::photoEntry, true),
      documents(folders.documents, DocumentService::documentExtensions(), &bundle::documentFileEntry, false)
{
}

bool MergeJob::bundleHolds(const FileKind &kind, const QString &name) const
{
    return bundle && bundle->contains(kind.entryName(name));
}

bool MergeJob::presentHere(const FileKind &kind, const QString &name) const
{
    if (!kind.localNames.contains(name))
        return false;
    if (!bundle)
        return true;
    const auto entry = bundle->entries().constFind(kind.entryName(name));
    if (entry == bundle->entries().constEnd() || entry->length == 0)
        return true;
    // A stored file never changes: a copy here that is empty or shorter than the bundle's
    // was cut short, and the bundle's takes its place.
    const QFileInfo here(joined(kind.folder, name));
    return !here.isFile() || here.size() >= entry->length;
}

// A photo or document row may come in: its vehicle is known and its name acceptable;
// when live, its file is here or in the bundle.
template <typename R>
bool MergeJob::acceptFile(const R &row, FileKind &kind, const QSet<QString> &knownVehicles) const
{
    if (!knownVehicles.contains(row.vehicleId) || !isSafeFileName(row.fileName, *kind.extensions))
        return false;
    if (row.deletedAt)
        return true;
    if (kind.localNames.contains(row.fileName) || bundleHolds(kind, row.fileName))
        return true;
    // Records without files: a live row the other side holds of a record deleted here
    // comes in as it would with its file, so that it is never lost to an older deletion;
    // its file follows when it can be fetched.
    if (!bundle && kind.deletedHere.contains(row.id))
        return true;
    if (bundle)
        ++kind.missing;
    return false;
}

// Before a winning photo or document row is written: its file is brought in (live)
// or marked for deletion once the merge has committed (deleted).
// False when the row is refused after all: its file is not a picture of its kind.
template <typename R>
bool MergeJob::fileStep(const R &row, FileKind &kind)
{
    if (row.deletedAt) {
        kind.pendingRemovals.append(row.fileName);
        kind.localNames.remove(row.fileName);
        return true;
    }
    if (presentHere(kind, row.fileName))
        return true;
    if (!bundle)
        return true; // over a deletion here (acceptFile): its file is still to come
    if (!bundleHolds(kind, row.fileName))
        throw SyncError(QStringLiteral("A file listed in the sync data is missing."));
    // A damaged copy here that the bundle cannot mend still serves the row.
    const bool copyHere = kind.localNames.contains(row.fileName);
    if (!copyIn(row.fileName, kind) && !copyHere) {
        ++kind.notPictures;
        return false;
    }
    return true;
}

// Copies the bundle's file of `name` into the kind's folder; false, and no file left,
// when it is not a picture of its kind where one is needed.
bool MergeJob::copyIn(const QString &name, FileKind &kind)
{
    if (!QDir().mkpath(kind.folder))
        throw FileAccessError(QStringLiteral("Could not create the folder %1.").arg(kind.folder));
    const QString target = joined(kind.folder, name);
    kind.copies.note(name);
    if (kind.picturesOnly) {
        // The check an add makes: a photo that is no picture of its kind stays out, and a
        // damaged copy it would replace stays as it is.
        // Ends in ".part", so that one a stop left behind is cleared with the others.
        const QString incoming = target + QStringLiteral(".check.part");
        bundle->extractTo(kind.entryName(name), incoming);
        if (!isPictureOfItsKind(incoming, FileStore::extensionOf(name))) {
            QFile::remove(incoming);
            return false;
        }
        QFile::remove(target);
        if (!QFile::rename(incoming, target)) {
            QFile::remove(incoming);
            throw FileWriteError(target, QStringLiteral("the copied file could not be put in place"));
        }
    } else {
        bundle->extractTo(kind.entryName(name), target);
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
void MergeJob::restoreLostFiles(Session &session, const Table<R> &table, FileKind &kind)
{
    if (!bundle)
        return;
    QSet<QString> tried;
    for (const QString &name : acceptedNames(rowsWhere(session, table, false), *kind.extensions)) {
        if (presentHere(kind, name) || tried.contains(name) || !bundleHolds(kind, name))
            continue;
        tried.insert(name);
        if (copyIn(name, kind)) {
            ++outcome.filesRestored;
        } else {
            qCWarning(lcSync) << "The bundle's file" << name << "is not a picture; it was left out";
            ++kind.lostNotPictures;
        }
    }
}

void MergeJob::clearCopies(Session &session)
{
    photos.copies.clear(liveNamesOf(session, database->vehiclePhotos()));
    documents.copies.clear(liveNamesOf(session, database->vehicleDocuments()));
}

template <typename R, typename Accept, typename BeforeWrite>
void MergeJob::mergeTable(Session &session, const Table<R> &table, const std::vector<R> &incoming,
                          const std::vector<R> &local, const QString &label, Accept accept, BeforeWrite beforeWrite)
{
    TableSummary summary;
    summary.label = label;
    // Rows the reading of the document left out for a text too long count as skipped.
    SyncTables::forEach(document->tables, [&](const char *key, const auto &rows) {
        if (static_cast<const void *>(&rows) == static_cast<const void *>(&incoming))
            summary.skipped += document->leftOut.value(QString::fromLatin1(key));
    });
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
    // The id index finds the row each update is for; one whose entries are out of order
    // misses some, and the write would make a second row under that id. Only the added
    // rows may be new, or nothing of the merge is kept.
    const QList<SqlRow> counted =
        session.rawSelect(QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(quoted(table.info().sqlName())));
    if (counted.isEmpty() || std::get<qint64>(counted.first().at(0)) != qint64(local.size()) + summary.added)
        throw SyncError(QStringLiteral("Nothing was merged: the records file on this device is damaged (its index of "
                                       "%1 misses rows it holds). Close PELD and open it again, which checks the file "
                                       "and says what can be done.")
                            .arg(table.info().sqlName()));
    outcome.tables.append(summary);
}

void MergeJob::run(Session &session)
{
    const AppDatabase &db = *database;
    const SyncTables &in = document->tables;
    const auto any = [](const auto &) { return true; };
    const auto noFile = [](const auto &) { return true; };

    // The local rows are read once, in this transaction: they make the safety copy,
    // written before anything changes, and they are what the incoming rows meet.
    const SyncTables local = SyncTables::readAll(session, db);
    if (safetyCopy != SyncService::SafetyCopy::alreadyTaken) {
        const SafetyCopies::Saved copy =
            SafetyCopies::save(backupFolder, backupBase, sync_document::write(local, lists, exportedAt));
        backupPath = copy.path;
        // Nothing is merged without the copy the owner was promised, unless they said so.
        if (!copy.path && safetyCopy == SyncService::SafetyCopy::required)
            throw SafetyCopyFailed(copy.failure);
    }

    for (const VehiclePhoto &row : local.vehiclePhotos) {
        if (row.deletedAt)
            photos.deletedHere.insert(row.id);
    }
    for (const VehicleDocument &row : local.vehicleDocuments) {
        if (row.deletedAt)
            documents.deletedHere.insert(row.id);
    }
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

QCoro::Task<void> MergeJob::runOn(AppDatabase &database, std::shared_ptr<MergeJob> job)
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

SyncSummary MergeJob::summary() const
{
    SyncSummary summary;
    summary.backupPath = backupPath;
    summary.tables = outcome.tables;
    summary.filesCopied = outcome.filesCopied;
    summary.photosMissing = photos.missing;
    summary.documentsMissing = documents.missing;
    summary.notPictures = photos.notPictures;
    summary.recordNotes = document->textLines;
    summary.filesRestored = outcome.filesRestored;
    summary.lostNotPictures = photos.lostNotPictures;
    return summary;
}

} // namespace peld
