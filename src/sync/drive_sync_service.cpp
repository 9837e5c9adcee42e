#include "sync/drive_sync_service.h"

#include "core/background.h"
#include "core/errors.h"
#include "sync/cloud_sender.h"
#include "sync/cloud_storage.h"
#include "sync/file_access_error.h"
#include "sync/sync_document.h"
#include "sync/sync_log.h"
#include "sync/sync_service.h"
#include "records/file_store.h"
#include "records/picture_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>

namespace peld {

namespace {

QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

// Whether a name from a drive's listing names one file directly inside its folder.
bool isPlainRemoteName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\');
}

// Whether `text` is a readable records document of a newer version than this one
// understands: the merge's own refusal then stands as it is.
bool isNewerDocument(const QByteArray &text)
{
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    if (root.value(QLatin1StringView("format")) != QJsonValue(QStringLiteral("peld-sync")))
        return false;
    const auto above = [&root](const char *key, int known) {
        const QJsonValue value = root.value(QLatin1StringView(key));
        return value.isDouble() && value.toDouble() > known;
    };
    return above("formatVersion", sync_document::formatVersion) || above("schemaVersion", sync_document::schemaVersion);
}

// Two merges of one run as one: the changes of both, what the later found unchanged, and
// the safety copy made before the first.
SyncSummary combined(const SyncSummary &first, const SyncSummary &later)
{
    SyncSummary sum = later;
    for (qsizetype i = 0; i < sum.tables.size() && i < first.tables.size(); ++i) {
        sum.tables[i].added += first.tables[i].added;
        sum.tables[i].updated += first.tables[i].updated;
        sum.tables[i].skipped = qMax(sum.tables[i].skipped, first.tables[i].skipped);
    }
    if (first.backupPath)
        sum.backupPath = first.backupPath;
    for (const QString &type : first.newVehicleTypes) {
        if (!sum.newVehicleTypes.contains(type))
            sum.newVehicleTypes.prepend(type);
    }
    sum.filesCopied += first.filesCopied;
    sum.filesRemoved += first.filesRemoved;
    sum.filesRestored += first.filesRestored;
    sum.lostNotPictures += first.lostNotPictures;
    if (!sum.lostCopiesIn)
        sum.lostCopiesIn = first.lostCopiesIn;
    // The records a pass cut or left out, each named once.
    for (qsizetype i = first.recordNotes.size() - 1; i >= 0; --i) {
        if (!sum.recordNotes.contains(first.recordNotes[i]))
            sum.recordNotes.prepend(first.recordNotes[i]);
    }
    return sum;
}

// Whether the local copy `file` is to be fetched from the drive, which lists the file at
// `listedSize` bytes (-1 when it does not say): it is missing, or its size is not the
// drive's. A stored file never changes, so two copies that differ had one cut short or
// damaged: the two are compared before either is replaced.
bool isLostCopy(const QFileInfo &file, qint64 listedSize)
{
    if (!file.exists())
        return true;
    if (!file.isFile())
        return false;
    return (file.size() == 0 && listedSize != 0) || (listedSize >= 0 && file.size() != listedSize);
}

// How two copies of one stored file stand to each other, read piece by piece.
enum class Copies { same, firstCut, secondCut, different };

Copies compared(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Could not read %1.").arg(a.isOpen() ? second : first));
    constexpr qint64 piece = 1 << 20;
    for (;;) {
        const QByteArray x = a.read(piece);
        const QByteArray y = b.read(piece);
        const qsizetype common = qMin(x.size(), y.size());
        if (x.first(common) != y.first(common))
            return Copies::different;
        // A stored file never changes: one copy that ends where the other goes on was cut.
        if (x.size() < y.size())
            return a.atEnd() ? Copies::firstCut : Copies::different;
        if (y.size() < x.size())
            return b.atEnd() ? Copies::secondCut : Copies::different;
        if (x.isEmpty())
            return Copies::same;
    }
}

void report(const CloudSyncService::Progress &progress, const QString &text)
{
    if (progress)
        progress(text);
}

} // namespace

DriveSyncService::DriveSyncService(SyncService &sync, CloudAuth &auth, CloudStorage &storage, QString name)
    : sync_(sync), auth_(auth), storage_(storage), name_(std::move(name))
{
}

QString DriveSyncService::damagedRecordsText(const QString &driveName, const std::optional<QString> &predicate)
{
    // The merge speaks of "That sync file" or "That file": here it is the drive's copy.
    QString what = predicate ? QStringLiteral("The copy of your records in %1 ").arg(driveName) + *predicate
                             : QStringLiteral("The copy of your records in %1 could not be read.").arg(driveName);
    if (!what.endsWith(QLatin1Char('.')))
        what += QLatin1Char('.');
    return what
           + QStringLiteral(" Nothing on this device was changed. Remove the cloud copy (the file records.json in "
                            "PELD's folder in %1), then run the sync again to save this device's records there.")
                 .arg(driveName);
}

QCoro::Task<CloudSyncResult> DriveSyncService::run(Progress progress)
{
    // Taken before the first wait, so that a second request finds it held.
    std::optional<SyncBusy::Guard> guard = sync_.busy().tryAcquire();
    if (!guard)
        throw CloudError(SyncBusy::refusalText());
    co_return co_await runHeld(std::move(progress), *guard);
}

QString DriveSyncService::unsettledText(const QString &driveName)
{
    return QStringLiteral("Another device kept changing the records in %1 while this one synced, so this device's "
                          "records were not saved there.")
        .arg(driveName);
}

QCoro::Task<CloudSyncResult> DriveSyncService::runHeld(Progress progress, const SyncBusy::Guard &held)
{
    // Another device that writes the records between this run's reading and its writing
    // would lose its rows to this run's document: the run reads, merges and writes again.
    CloudSyncResult total;
    Passes passes;
    for (int pass = 1;; ++pass) {
        bool saved = false;
        const CloudSyncResult done = co_await runOnce(progress, held, saved, passes);
        total.downloaded += done.downloaded;
        total.uploaded += done.uploaded;
        total.remoteDeleted += done.remoteDeleted;
        total.localRemoved += done.localRemoved;
        if (done.summary)
            total.summary = total.summary ? combined(*total.summary, *done.summary) : *done.summary;
        if (saved)
            co_return total;
        if (pass == recordsAttempts)
            throw CloudError(unsettledText(name_));
    }
}

QCoro::Task<CloudSyncResult> DriveSyncService::runOnce(Progress progress, const SyncBusy::Guard &held, bool &saved,
                                                       Passes &passes)
{
    storage_.beginRun();
    report(progress, withName(QStringLiteral("Checking ")));
    QSet<QString> remotePhotos = co_await storage_.listNames(QStringLiteral("photos"));
    QSet<QString> remoteDocuments = co_await storage_.listNames(QStringLiteral("documents"));
    const std::optional<QString> text = co_await storage_.downloadText();

    const Kind photos{QStringLiteral("photo"), sync_.photoDir(), QStringLiteral("photos"), true};
    const Kind documents{QStringLiteral("document"), sync_.documentDir(), QStringLiteral("documents"), false};

    QList<QByteArray> texts;
    if (text)
        texts.append(text->toUtf8());
    texts += co_await storage_.takeOtherRecords();
    texts += std::exchange(passes.replaced, {});

    CloudSyncResult result;
    Fetched fetchedPhotos;
    Fetched fetchedDocuments;
    for (const QByteArray &bytes : std::as_const(texts)) {
        // Read off the interface thread: the drive's document may be tens of megabytes.
        const SyncFileLists remoteLive =
            co_await runInBackground([bytes] { return SyncService::liveFilesInRecordsText(bytes); });
        result.downloaded += co_await downloadMissing(photos, remoteLive.photos, remotePhotos, progress, fetchedPhotos);
        result.downloaded +=
            co_await downloadMissing(documents, remoteLive.documents, remoteDocuments, progress, fetchedDocuments);
    }
    if (!texts.isEmpty())
        report(progress, QStringLiteral("Merging records..."));
    for (const QByteArray &bytes : std::as_const(texts)) {
        // The copy of this device as it was before the sync is written once, by its first merge.
        const SyncSummary merged = co_await merge(bytes, held,
                                                  passes.safetyCopyTaken ? SyncService::SafetyCopy::alreadyTaken
                                                                         : SyncService::SafetyCopy::optional);
        passes.safetyCopyTaken = passes.safetyCopyTaken || merged.backupPath.has_value();
        result.summary = result.summary ? combined(*result.summary, merged) : merged;
    }

    const SyncFileLists local = co_await sync_.localLiveFiles();
    // The files here whose drive copy is of another size are compared with it too, also
    // where no records read in this pass name them.
    result.downloaded += co_await downloadMissing(photos, local.photos, remotePhotos, progress, fetchedPhotos);
    result.downloaded += co_await downloadMissing(documents, local.documents, remoteDocuments, progress, fetchedDocuments);
    if (result.summary && !fetchedPhotos.notPictures.isEmpty()) {
        result.summary->lostNotPictures += int(fetchedPhotos.notPictures.size());
        result.summary->lostCopiesIn = name_;
    }
    result.uploaded = co_await uploadMissing(photos, local.photos, remotePhotos, fetchedPhotos, progress);
    result.uploaded +=
        co_await uploadMissing(documents, local.documents, remoteDocuments, fetchedDocuments, progress);

    // Always written, so that the first sync to an empty drive creates it.
    report(progress, withName(QStringLiteral("Saving records to ")));
    const QByteArray exported = co_await sync_.buildExportJson();
    saved = co_await storage_.uploadText(QString::fromUtf8(exported));
    if (saved) {
        passes.replaced = co_await storage_.takeOtherRecords();
        saved = passes.replaced.isEmpty();
    }
    // Files of deleted records go only once the drive's records no longer name them, and
    // no other device's newer edit may still name them: a pass whose write was refused,
    // or that replaced another device's records, removes nothing.
    if (!saved)
        co_return result;
    result.localRemoved = co_await sync_.removeDeletedLocalFiles();
    SyncFileLists deleted = co_await sync_.deletedFileNames();
    co_await keepWhatTheDriveNamesNow(deleted, remotePhotos, remoteDocuments);
    result.remoteDeleted = co_await removeDeleted(photos, deleted.photos, remotePhotos, progress);
    result.remoteDeleted += co_await removeDeleted(documents, deleted.documents, remoteDocuments, progress);
    co_return result;
}

QCoro::Task<SyncSummary> DriveSyncService::merge(QByteArray text, const SyncBusy::Guard &held,
                                                 SyncService::SafetyCopy safetyCopy)
{
    std::optional<QString> predicate;
    try {
        co_return co_await sync_.mergeRecordsText(text, held, safetyCopy);
    } catch (const DocumentRefusal &e) {
        // A newer document is refused as the merge says, naming the drive's copy.
        if (e.kind() == DocumentRefusal::Kind::newer)
            throw SyncError(QStringLiteral("The copy on %1 ").arg(name_) + e.predicate());
        if (isNewerDocument(text))
            throw;
        predicate = e.predicate();
    } catch (const SyncError &) {
        if (isNewerDocument(text))
            throw;
    }
    // Anything else it refuses is damage, which only removing the drive's copy mends.
    throw SyncError(damagedRecordsText(name_, predicate));
}

QCoro::Task<int> DriveSyncService::downloadMissing(Kind kind, QStringList names, QSet<QString> remoteNames,
                                                   Progress progress, Fetched &fetched)
{
    QHash<QString, qint64> listed;
    for (const QString &name : std::as_const(names)) {
        if (const std::optional<qint64> size = storage_.listedSize(joined(kind.remoteFolder, name)))
            listed.insert(name, *size);
    }
    // A file that is here but emptied or cut short is fetched again like a missing one.
    const QStringList missing =
        co_await runInBackground([names, remoteNames, listed, folder = kind.localFolder, tried = fetched.tried] {
            QStringList absent;
            for (const QString &name : names) {
                if (remoteNames.contains(name) && !absent.contains(name) && !tried.contains(name)
                    && isLostCopy(QFileInfo(joined(folder, name)), listed.value(name, -1)))
                    absent.append(name);
            }
            return absent;
        });
    if (missing.isEmpty())
        co_return 0;
    qint64 needed = 0;
    for (const QString &name : missing)
        needed += listed.value(name, 0);
    const std::optional<qint64> room =
        co_await runInBackground([folder = kind.localFolder] { return roomForDownloads(folder); });
    if (room && needed > *room)
        throw CloudError(noRoomForDownloadsText(kind.localFolder, needed - *room));
    const bool made = co_await runInBackground([folder = kind.localFolder] { return QDir().mkpath(folder); });
    if (!made)
        throw FileAccessError(QStringLiteral("Could not create the folder %1.").arg(kind.localFolder));
    int done = 0;
    for (const QString &name : missing) {
        fetched.tried.insert(name);
        // A file that vanished from the drive since the listing does not move the count on.
        report(progress, QStringLiteral("Downloading %1 %2 of %3...").arg(kind.label).arg(done + 1).arg(missing.size()));
        const QString target = joined(kind.localFolder, name);
        // Beside the copy here until it is known to be the better one; ends in ".part", so
        // that one a stop left behind is cleared with the others.
        const QString incoming = target + QStringLiteral(".drive.part");
        if (!co_await storage_.downloadFile(joined(kind.remoteFolder, name), incoming))
            continue;
        const Placed placed = co_await runInBackground([target, incoming, pictures = kind.pictures] {
            return placeFetched(target, incoming, pictures);
        });
        if (placed == Placed::put)
            ++done;
        else if (placed == Placed::notPicture)
            fetched.notPictures.insert(name);
        else if (placed == Placed::sendAgain)
            fetched.sendAgain.insert(name);
    }
    co_return done;
}

DriveSyncService::Placed DriveSyncService::placeFetched(const QString &target, const QString &incoming, bool pictures)
{
    const auto dropped = [&incoming](Placed outcome) {
        QFile::remove(incoming);
        return outcome;
    };
    const auto isPicture = [pictures](const QString &path, const QString &name) {
        return !pictures || isPictureOfItsKind(path, FileStore::extensionOf(name));
    };
    const QString name = QFileInfo(target).fileName();
    if (QFileInfo(target).isFile()) {
        switch (compared(target, incoming)) {
        case Copies::same:
            return dropped(Placed::kept);
        case Copies::secondCut:
            // The drive's copy was cut short: this whole one goes up again.
            return dropped(Placed::sendAgain);
        case Copies::firstCut:
            if (!isPicture(incoming, name))
                return dropped(Placed::notPicture);
            break;
        case Copies::different: {
            // Neither is the other cut short. A copy here that is a picture stays: one on
            // the drive that is none is sent again, one that is also a picture is left to
            // the device that sent it. A copy here that is none gives way to one that is.
            // Every document passes as a picture here, so the copy here of one stays.
            const bool whole = isPicture(target, name);
            const bool drivePicture = isPicture(incoming, name);
            if (whole && drivePicture) {
                qCWarning(lcSync) << "The drive's copy of" << name << "differs from the one here, which stays";
                return dropped(Placed::kept);
            }
            if (whole) {
                qCWarning(lcSync) << "The drive's copy of" << name << "is no picture; the one here is sent again";
                return dropped(Placed::sendAgain);
            }
            if (!drivePicture)
                return dropped(Placed::notPicture);
            break;
        }
        }
    } else if (!isPicture(incoming, name)) {
        return dropped(Placed::notPicture);
    }
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(incoming).toStdString(), QFile::encodeName(target).toStdString(), failed);
    if (failed) {
        QFile::remove(incoming);
        throw FileWriteError(target, QStringLiteral("the downloaded file could not be put in place"));
    }
    return Placed::put;
}

QCoro::Task<int> DriveSyncService::uploadMissing(Kind kind, QStringList names, QSet<QString> &remoteNames,
                                                 const Fetched &fetched, Progress progress)
{
    QStringList missing;
    for (const QString &name : std::as_const(names)) {
        // The drive's copy cut short or damaged is sent again, like one the drive lacks;
        // one this pass fetched and compared is sent only when it was found so.
        const std::optional<qint64> listed = storage_.listedSize(joined(kind.remoteFolder, name));
        const bool cut = remoteNames.contains(name) && listed && !fetched.tried.contains(name)
                         && *listed < QFileInfo(joined(kind.localFolder, name)).size();
        if ((!remoteNames.contains(name) || cut || fetched.sendAgain.contains(name)) && !missing.contains(name))
            missing.append(name);
    }
    for (qsizetype j = 0; j < missing.size(); ++j) {
        const QString &name = missing.at(j);
        const QString label = QStringLiteral("Uploading %1 %2 of %3").arg(kind.label).arg(j + 1).arg(missing.size());
        report(progress, label + QStringLiteral("..."));
        co_await storage_.uploadFile(joined(kind.remoteFolder, name), joined(kind.localFolder, name),
                                     [progress, label](qint64 sent, qint64 total) {
                                         if (total > percentageAbove)
                                             report(progress, QStringLiteral("%1 (%2%)...").arg(label).arg(sent * 100 / total));
                                     });
        remoteNames.insert(name);
    }
    co_return int(missing.size());
}

QCoro::Task<void> DriveSyncService::keepWhatTheDriveNamesNow(SyncFileLists &deleted, const QSet<QString> &remotePhotos,
                                                               const QSet<QString> &remoteDocuments)
{
    const auto listed = [](const QStringList &names, const QSet<QString> &remote) {
        return std::any_of(names.begin(), names.end(), [&remote](const QString &name) { return remote.contains(name); });
    };
    if (!listed(deleted.photos, remotePhotos) && !listed(deleted.documents, remoteDocuments))
        co_return;
    // Another device may have written a newer live edit of a deleted record since this
    // run's write: its file stays while the drive's records name it live, until a later
    // run sees the deletion stand.
    const std::optional<QString> now = co_await storage_.downloadText();
    if (!now) {
        deleted = {};
        co_return;
    }
    const SyncFileLists live = co_await runInBackground(
        [bytes = now->toUtf8()] { return SyncService::liveFilesInRecordsText(bytes); });
    const auto leaveOutLive = [](QStringList &names, const QStringList &liveNames) {
        const QSet<QString> named(liveNames.begin(), liveNames.end());
        names.removeIf([&named](const QString &name) { return named.contains(name); });
    };
    leaveOutLive(deleted.photos, live.photos);
    leaveOutLive(deleted.documents, live.documents);
}

QCoro::Task<int> DriveSyncService::removeDeleted(Kind kind, QStringList deletedNames, QSet<QString> remoteNames,
                                                 Progress progress)
{
    int removed = 0;
    for (const QString &name : std::as_const(deletedNames)) {
        if (!remoteNames.contains(name))
            continue;
        report(progress, withName(QStringLiteral("Removing deleted %1 from ").arg(kind.label)));
        co_await storage_.deleteFile(joined(kind.remoteFolder, name));
        remoteNames.remove(name);
        ++removed;
    }
    co_return removed;
}

QCoro::Task<int> DriveSyncService::deleteCloudCopy(Progress progress)
{
    std::optional<SyncBusy::Guard> guard = sync_.busy().tryAcquire();
    if (!guard)
        throw CloudError(SyncBusy::refusalText());
    storage_.beginRun();
    report(progress, withName(QStringLiteral("Deleting records from ")));
    co_await storage_.deleteFile(QStringLiteral("records.json"));
    int count = 0;
    for (const QString &folder : {QStringLiteral("photos"), QStringLiteral("documents")}) {
        const QSet<QString> names = co_await storage_.listNames(folder);
        for (const QString &name : names) {
            if (!isPlainRemoteName(name))
                continue;
            ++count;
            report(progress, QStringLiteral("Deleting file %1 from %2...").arg(count).arg(name_));
            co_await storage_.deleteFile(joined(folder, name));
        }
    }
    co_return count;
}

} // namespace peld
