#include "store/db_safety.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/owner_only.h"
#include "core/whole_file.h"
#include "platform/instance_lock.h"
#include "store/app_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <filesystem>

Q_LOGGING_CATEGORY(lcDbSafety, "peld.store.safety")

namespace peld {

namespace {

// SQLite's companions of a database file: the rollback journal, the write-ahead log and
// its index. A copy takes the journal and the log with it; the index is rebuilt.
const QString kJournal = QStringLiteral("-journal");
const QString kWal = QStringLiteral("-wal");
const QString kShm = QStringLiteral("-shm");
const QStringList kCopiedCompanions{kJournal, kWal};
const QStringList kAllCompanions{kJournal, kWal, kShm};

std::filesystem::path fsPath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

QString reason(const std::error_code &ec) { return QString::fromLocal8Bit(ec.message()); }

bool exists(const QString &path)
{
    std::error_code ec;
    return std::filesystem::exists(fsPath(path), ec);
}

// Removes `path` when it exists; false with the reason when it cannot.
bool removeFile(const QString &path, QString *error = nullptr)
{
    std::error_code ec;
    std::filesystem::remove(fsPath(path), ec);
    if (ec && error)
        *error = reason(ec);
    return !ec;
}

// Copies `from` over `to`, with the system's reason when it cannot (the standard
// library's copy says "Input/output error" for a full disk).
bool copyFile(const QString &from, const QString &to, QString *error)
{
    const std::optional<QString> failure = copyFileContents(from, to);
    if (failure)
        *error = *failure;
    return !failure;
}

// Moves `from` onto `to`, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        *error = reason(ec);
    return !ec;
}

QString tempName(const QString &path) { return path + QStringLiteral(".part"); }

// Removes a file with every companion it may have.
void removeWithCompanions(const QString &path)
{
    removeFile(path);
    for (const QString &suffix : kAllCompanions)
        removeFile(path + suffix);
}

// Copies the database `from` with its journal and log to `to` (and `to` plus each
// suffix), after clearing whatever an earlier attempt left there.
bool copyWithCompanions(const QString &from, const QString &to, QString *error)
{
    removeWithCompanions(to);
    if (!copyFile(from, to, error))
        return false;
    for (const QString &suffix : kCopiedCompanions) {
        if (exists(from + suffix) && !copyFile(from + suffix, to + suffix, error))
            return false;
    }
    return true;
}

// Whether a rollback journal starts as one the engine plays back: its header is written
// with these eight bytes only once the pages it holds are safely on the disk.
bool isHotJournal(const QString &journal)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile file(journal);
    return !file.open(QIODevice::ReadOnly) || file.read(magic.size()) == magic;
}

// Opens the copy at `path` as the engine would (which plays back a journal or log copied
// beside it, so the file then holds by itself what the original held), checks it and
// gives its stored schema version; on failure gives nothing and the reason.
std::optional<qint64> makeWhole(const QString &path, QString *error)
{
    try {
        qint64 version = 0;
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement check(db, "PRAGMA quick_check");
            const std::string outcome = check.executeStep() ? check.getColumn(0).getString() : std::string();
            if (outcome != "ok") {
                *error = QStringLiteral("the integrity check found: %1").arg(QString::fromStdString(outcome));
                return std::nullopt;
            }
            version = db.execAndGet("PRAGMA user_version").getInt64();
        }
        removeFile(path + kShm);
        // A journal the engine found no use for (one whose header was never written, as
        // a write stopped before its first flush leaves it) holds nothing the file lacks.
        if (exists(path + kJournal) && !isHotJournal(path + kJournal))
            removeFile(path + kJournal);
        for (const QString &suffix : kCopiedCompanions) {
            if (exists(path + suffix)) {
                *error = QStringLiteral("its %1 file was left over after opening it").arg(suffix.mid(1));
                return std::nullopt;
            }
        }
        // user_version is unsigned on disk.
        return qint64(quint32(version));
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

bool isCopyName(const QString &name) { return name.startsWith(QLatin1String("before-upgrade-")); }

// The before-upgrade copies in `folder`, newest first.
QStringList copiesNewestFirst(const QString &folder)
{
    QStringList kept;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("before-upgrade-*.sqlite")}, QDir::Files))
        if (name.size() > 37)
            kept << name;
    std::stable_sort(kept.begin(), kept.end(), [](const QString &a, const QString &b) { return a.right(22) > b.right(22); });
    return kept;
}

// What an upgrade without a copy of its own can fall back on: the newest earlier copy that
// opens and passes the page check, named for the log.
QString wholeEarlierCopy(const QString &folder)
{
    for (const QString &name : copiesNewestFirst(folder)) {
        const QString path = QDir(folder).filePath(name);
        try {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            if (db.execAndGet("PRAGMA quick_check").getString() == "ok")
                return QStringLiteral("the newest whole earlier copy is %1").arg(QDir::toNativeSeparators(path));
        } catch (const std::exception &) {
        }
    }
    return QStringLiteral("no earlier copy is whole");
}

} // namespace

struct DbSafety::Known {
    mutable QMutex mutex;
    std::optional<QString> databasePath;
    std::optional<QString> backupsDirectory;
    std::optional<QString> copyFailure;
    bool liveFileWasEmpty = false;
};

DbSafety::DbSafety(AppPaths paths) : paths_(std::move(paths)), known_(std::make_shared<Known>()) {}

QString DbSafety::backupsFolder(const AppPaths &paths)
{
    return QDir(paths.documents()).filePath(QStringLiteral("PELD/backups"));
}

std::optional<QString> DbSafety::databasePath() const
{
    QMutexLocker lock(&known_->mutex);
    return known_->databasePath;
}

std::optional<QString> DbSafety::backupsDirectory() const
{
    QMutexLocker lock(&known_->mutex);
    return known_->backupsDirectory;
}

void DbSafety::setDatabasePath(const QString &path)
{
    QMutexLocker lock(&known_->mutex);
    known_->databasePath = path;
}

std::optional<QString> DbSafety::copyFailure() const
{
    QMutexLocker lock(&known_->mutex);
    return known_->copyFailure;
}

bool DbSafety::liveFileWasEmpty() const
{
    QMutexLocker lock(&known_->mutex);
    return known_->liveFileWasEmpty;
}

QString DbSafety::copyFailedText(const QString &reason)
{
    return QStringLiteral("PELD could not make a safety copy of your records before updating them: %1.").arg(reason);
}

QFuture<std::optional<QString>> DbSafety::findDatabase() const
{
    const AppPaths paths = paths_;
    return runInBackground([paths]() -> std::optional<QString> {
        for (const QString &folder : {paths.documents(), paths.appSupport(), paths.cache()}) {
            if (folder.isEmpty())
                continue;
            const QString candidate = QDir(folder).filePath(AppDatabase::liveFileName());
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        return std::nullopt;
    });
}

std::optional<qint64> DbSafety::readVersion(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(100);
    if (head.size() < 64)
        return std::nullopt;
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!head.startsWith(magic))
        return std::nullopt;
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    const quint32 v = (quint32(b[60]) << 24) | (quint32(b[61]) << 16) | (quint32(b[62]) << 8) | quint32(b[63]);
    return qint64(v);
}

namespace {

QString stampOf(const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return QStringLiteral("%1%2%3-%4%5%6")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString DbSafety::damagedFileName(const QDateTime &at)
{
    return QStringLiteral("damaged-%1.sqlite").arg(stampOf(at));
}

QString DbSafety::upgradeBackupName(int fromVersion, const QDateTime &at)
{
    const QString stamp = stampOf(at);
    return QStringLiteral("before-upgrade-v%1-to-v%2-%3.sqlite").arg(fromVersion).arg(AppDatabase::schemaVersion).arg(stamp);
}

QStringList DbSafety::upgradeBackupsToPrune(const QStringList &names)
{
    QStringList copies;
    for (const QString &name : names)
        if (name.startsWith(QLatin1String("before-upgrade-")) && name.endsWith(QLatin1String(".sqlite"))
            && name.size() > 37)
            copies << name;
    std::stable_sort(copies.begin(), copies.end(),
                     [](const QString &a, const QString &b) { return a.right(22) < b.right(22); });
    if (copies.size() <= 3)
        return {};
    return copies.mid(0, copies.size() - 3);
}

void DbSafety::prune(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // What an interrupted copy left: the copy under its temporary name and its companions.
    for (const QString &name : names) {
        if (isCopyName(name) && name.contains(QLatin1String(".sqlite.part")))
            removeFile(dir.filePath(name));
    }
    for (const QString &name : upgradeBackupsToPrune(names)) {
        for (const QString &suffix : {QString(), kJournal, kWal, kShm}) {
            QString error;
            if (!removeFile(dir.filePath(name + suffix), &error)) {
                qCDebug(lcDbSafety) << "Could not prune" << dir.filePath(name + suffix) << error;
                return;
            }
        }
    }
}

QFuture<std::optional<QString>> DbSafety::backupBeforeUpgrade(const Clock &clock)
{
    const AppPaths paths = paths_;
    const QDateTime now = clock.nowUtc().toLocalTime();
    return runInBackground([paths, now, known = known_]() -> std::optional<QString> {
        const QString live = AppDatabase::liveFilePath(paths);
        const QString folder = DbSafety::backupsFolder(paths);
        // What a restore stopped part-way left beside the live file: its whole copy under
        // the temporary name, which no start opens.
        removeWithCompanions(tempName(live));
        const bool liveExists = QFileInfo(live).isFile();
        // Copies an earlier version left for others to read (the folder and each copy in
        // it) are the owner's alone from this start on.
        if (!keepToOwner(QFileInfo(folder).absolutePath()) || !keepFolderToOwner(folder))
            qCWarning(lcDbSafety).noquote() << "Could not make every safety copy in" << folder << "the owner's alone";
        {
            QMutexLocker lock(&known->mutex);
            known->databasePath = liveExists ? std::optional<QString>(live) : std::nullopt;
            known->backupsDirectory = folder;
            known->copyFailure.reset();
            known->liveFileWasEmpty = liveExists && QFileInfo(live).size() == 0;
        }
        if (!liveExists)
            return std::nullopt;

        const auto isOlder = [](std::optional<qint64> v) { return v && *v > 0 && *v < AppDatabase::schemaVersion; };
        const std::optional<qint64> headerVersion = readVersion(live);
        // After a crash in the middle of a write the header may show a version that the
        // journal beside it takes back, so then the version of the copy decides.
        const bool unfinishedWrite = std::any_of(kCopiedCompanions.begin(), kCopiedCompanions.end(),
                                                 [&](const QString &suffix) { return QFileInfo(live + suffix).size() > 0; });
        if (!headerVersion || (!isOlder(headerVersion) && !unfinishedWrite))
            return std::nullopt;
        // A copy that could not be made: start-up goes on, and tells the owner why when the
        // file is known to be upgraded next.
        const bool upgradeDue = isOlder(headerVersion);
        const auto failed = [&known, &folder, upgradeDue](const QString &why) -> std::optional<QString> {
            // Every start that upgrades either makes a whole copy or names the one it relies on.
            qCWarning(lcDbSafety).noquote()
                << QStringLiteral("No safety copy before the upgrade: %1; %2").arg(why, wholeEarlierCopy(folder));
            if (upgradeDue) {
                QMutexLocker lock(&known->mutex);
                known->copyFailure = why;
            }
            return std::nullopt;
        };

        if (!makeOwnerOnlyFolder(folder))
            return failed(QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(folder)));
        // The copy is written under a temporary name and made whole there; only a copy that
        // opens and passes the check takes its name, and only then are older copies pruned,
        // so an interrupted or damaged copy never replaces a good one.
        const QString temp = tempName(QDir(folder).filePath(upgradeBackupName(int(*headerVersion), now)));
        QString error;
        if (!copyWithCompanions(live, temp, &error)) {
            removeWithCompanions(temp);
            return failed(error);
        }
        const std::optional<qint64> version = makeWhole(temp, &error);
        if (!version) {
            removeWithCompanions(temp);
            return failed(QStringLiteral("the copy does not open (%1)").arg(error));
        }
        if (!isOlder(version)) {
            removeWithCompanions(temp);
            return std::nullopt;
        }
        const QString copy = QDir(folder).filePath(upgradeBackupName(int(*version), now));
        // Companions left from an earlier copy of the same name would not belong to this one.
        removeWithCompanions(copy);
        if (!replaceFile(temp, copy, &error)) {
            removeWithCompanions(temp);
            return failed(error);
        }
        qCInfo(lcDbSafety).noquote() << QStringLiteral("Safety copy before the upgrade from version %1: %2")
                                            .arg(*version)
                                            .arg(QDir::toNativeSeparators(copy));
        prune(folder);
        return copy;
    });
}

QFuture<void> DbSafety::restore(const QString &backup) const
{
    const AppPaths paths = paths_;
    const std::optional<QString> remembered = databasePath();
    return runInBackground([paths, remembered, backup]() {
        putBack(backup, liveForRestore(paths, remembered));
    });
}

QString DbSafety::liveForRestore(const AppPaths &paths, const std::optional<QString> &remembered)
{
    // Another PELD has the live file open: replacing it under that one would damage it.
    if (InstanceLock::heldByAnotherProcess(paths))
        throw UserError(QStringLiteral("PELD is open in another window on this computer. Close it first, then "
                                       "put the safety copy back."));
    const QString live = AppDatabase::liveFilePath(paths);
    if (QFileInfo(live).isFile())
        return live;
    if (!remembered)
        throw UserError(QStringLiteral("The live database file could not be located."));
    return *remembered;
}

std::optional<DbSafety::EarlierCopy> DbSafety::newestEarlierCopy() const
{
    const QDir dir(backupsFolder(paths_));
    const QStringList kept = copiesNewestFirst(dir.path());
    if (kept.isEmpty())
        return std::nullopt;
    const QString newest = kept.first();
    const QDateTime madeAt = QDateTime::fromString(newest.right(22).left(15), QStringLiteral("yyyyMMdd-HHmmss"));
    if (!madeAt.isValid())
        return std::nullopt;
    return EarlierCopy{dir.filePath(newest), madeAt};
}

QFuture<void> DbSafety::restoreKeepingDamaged(const QString &backup, const Clock &clock) const
{
    const AppPaths paths = paths_;
    const std::optional<QString> remembered = databasePath();
    const QDateTime now = clock.nowUtc().toLocalTime();
    return runInBackground([paths, remembered, backup, now]() {
        const QString live = liveForRestore(paths, remembered);
        const QString folder = backupsFolder(paths);
        const QString kept = QDir(folder).filePath(damagedFileName(now));
        QString error;
        // Copied rather than moved, so that the live file stays whole if the copy back fails.
        if (!makeOwnerOnlyFolder(folder) || !copyWithCompanions(live, kept, &error)) {
            removeWithCompanions(kept);
            throw UserError(QStringLiteral("Could not keep the damaged records file in %1: %2; nothing was changed.")
                                .arg(QDir::toNativeSeparators(folder),
                                     error.isEmpty() ? QStringLiteral("the folder could not be created") : error));
        }
        putBack(backup, live);
    });
}

void DbSafety::putBack(const QString &backup, const QString &live)
{
    // The copy is made whole beside the live file first; the live file and its journal
    // are touched only once it is known that the copy can take their place.
    if (!QFileInfo(backup).isFile())
        throw UserError(QStringLiteral("The safety copy %1 is no longer there.").arg(backup));
    const QString temp = tempName(live);
    QString error;
    if (!copyWithCompanions(backup, temp, &error)) {
        removeWithCompanions(temp);
        throw UserError(QStringLiteral("Could not copy the safety copy next to the live database: %1").arg(error));
    }
    if (!makeWhole(temp, &error)) {
        removeWithCompanions(temp);
        throw UserError(QStringLiteral("The safety copy does not open as a database (%1); the live database was not "
                                       "changed.")
                            .arg(error));
    }
    // A journal or log of the live file played back over the restored copy would corrupt it.
    for (const QString &suffix : kAllCompanions) {
        if (!removeFile(live + suffix, &error)) {
            removeWithCompanions(temp);
            throw UserError(QStringLiteral("Could not delete %1: %2").arg(live + suffix, error));
        }
    }
    if (!replaceFile(temp, live, &error)) {
        removeWithCompanions(temp);
        throw UserError(QStringLiteral("Could not put the safety copy in place of %1: %2").arg(live, error));
    }
}

} // namespace peld
