#include "store/db_safety.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/owner_only.h"
#include "platform/instance_lock.h"
#include "store/app_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>

#include <algorithm>
#include <filesystem>

Q_LOGGING_CATEGORY(lcDbSafety, "peld.store.safety")

namespace peld {

namespace {

const QStringList kCompanions{QStringLiteral("-wal"), QStringLiteral("-shm")};

struct State {
    QMutex mutex;
    AppPaths paths = AppPaths::fromEnvironment();
    std::optional<QString> databasePath;
    std::optional<QString> backupsDirectory;
};

State &state()
{
    static State s;
    return s;
}

AppPaths currentPaths()
{
    QMutexLocker lock(&state().mutex);
    return state().paths;
}


// Moves `from` onto `to`, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    return !ec;
}

// Copies `from` to a temporary file beside `to`; the caller renames it into place.
bool copyToTemp(const QString &from, const QString &tempPath, QString *error)
{
    QFile::remove(tempPath);
    QFile source(from);
    if (!source.copy(tempPath)) {
        if (error)
            *error = source.errorString();
        QFile::remove(tempPath);
        return false;
    }
    return true;
}

QString tempName(const QString &path) { return path + QStringLiteral(".part"); }

} // namespace

QString DbSafety::backupsFolder(const AppPaths &paths)
{
    return QDir(paths.documents()).filePath(QStringLiteral("PELD/backups"));
}

void DbSafety::usePaths(const AppPaths &paths)
{
    QMutexLocker lock(&state().mutex);
    state().paths = paths;
    state().databasePath.reset();
    state().backupsDirectory.reset();
}

std::optional<QString> DbSafety::databasePath()
{
    QMutexLocker lock(&state().mutex);
    return state().databasePath;
}

std::optional<QString> DbSafety::backupsDirectory()
{
    QMutexLocker lock(&state().mutex);
    return state().backupsDirectory;
}

void DbSafety::setDatabasePath(const QString &path)
{
    QMutexLocker lock(&state().mutex);
    state().databasePath = path;
}

QFuture<std::optional<QString>> DbSafety::findDatabase()
{
    const AppPaths paths = currentPaths();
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

QString DbSafety::upgradeBackupName(int fromVersion, const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    const QString stamp = QStringLiteral("%1%2%3-%4%5%6")
                              .arg(d.year())
                              .arg(d.month(), 2, 10, QLatin1Char('0'))
                              .arg(d.day(), 2, 10, QLatin1Char('0'))
                              .arg(t.hour(), 2, 10, QLatin1Char('0'))
                              .arg(t.minute(), 2, 10, QLatin1Char('0'))
                              .arg(t.second(), 2, 10, QLatin1Char('0'));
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
    for (const QString &name : upgradeBackupsToPrune(names)) {
        for (const QString &suffix : {QString(), kCompanions[0], kCompanions[1]}) {
            const QString path = dir.filePath(name + suffix);
            if (QFileInfo::exists(path) && !QFile::remove(path)) {
                qCDebug(lcDbSafety) << "Could not prune" << path;
                return;
            }
        }
    }
}

QFuture<std::optional<QString>> DbSafety::backupBeforeUpgrade(const Clock &clock)
{
    const AppPaths paths = currentPaths();
    const QDateTime now = clock.nowUtc().toLocalTime();
    return runInBackground([paths, now]() -> std::optional<QString> {
        const QString live = AppDatabase::liveFilePath(paths);
        const QString folder = DbSafety::backupsFolder(paths);
        const bool exists = QFileInfo(live).isFile();
        {
            QMutexLocker lock(&state().mutex);
            state().databasePath = exists ? std::optional<QString>(live) : std::nullopt;
            state().backupsDirectory = folder;
        }
        if (!exists)
            return std::nullopt;

        const std::optional<qint64> version = readVersion(live);
        if (!version || *version <= 0 || *version >= AppDatabase::schemaVersion)
            return std::nullopt;

        if (!makeOwnerOnlyFolder(folder)) {
            qCDebug(lcDbSafety) << "Could not create the safety-copy folder" << folder;
            return std::nullopt;
        }
        const QString copy = QDir(folder).filePath(upgradeBackupName(int(*version), now));

        // Each file is copied under a temporary name first; the copy itself is renamed
        // into place last, so an interrupted copy never passes for a complete one.
        QStringList written;
        auto discard = [&written]() {
            for (const QString &t : written)
                QFile::remove(t);
        };
        QString error;
        QStringList suffixes;
        for (const QString &suffix : kCompanions)
            if (QFileInfo::exists(live + suffix))
                suffixes << suffix;
        suffixes << QString();
        for (const QString &suffix : suffixes) {
            const QString temp = tempName(copy + suffix);
            if (!copyToTemp(live + suffix, temp, &error)) {
                qCDebug(lcDbSafety) << "Safety copy failed:" << error;
                discard();
                return std::nullopt;
            }
            written << temp;
        }
        // The companions go into place first and the copy itself last; a failure on the
        // way takes back what was already moved, so no half copy is left under the name.
        for (qsizetype i = 0; i < suffixes.size(); ++i) {
            if (!replaceFile(tempName(copy + suffixes[i]), copy + suffixes[i], &error)) {
                qCDebug(lcDbSafety) << "Safety copy failed:" << error;
                discard();
                for (qsizetype j = 0; j < i; ++j)
                    QFile::remove(copy + suffixes[j]);
                QFile::remove(copy);
                return std::nullopt;
            }
        }
        // A companion left from an earlier copy of the same name would not belong here.
        for (const QString &suffix : kCompanions)
            if (!suffixes.contains(suffix))
                QFile::remove(copy + suffix);

        prune(folder);
        return copy;
    });
}

QFuture<void> DbSafety::restore(const QString &backup)
{
    const AppPaths paths = currentPaths();
    const std::optional<QString> remembered = databasePath();
    return runInBackground([paths, remembered, backup]() {
        // Another PELD has the live file open: replacing it under that one would damage it.
        if (InstanceLock::heldByAnotherProcess(paths))
            throw UserError(QStringLiteral("PELD is open in another window on this computer. Close it first, then "
                                           "put the safety copy back."));
        QString live = AppDatabase::liveFilePath(paths);
        if (!QFileInfo(live).isFile()) {
            if (!remembered)
                throw UserError(QStringLiteral("The live database file could not be located."));
            live = *remembered;
        }
        // A journal of the live file played back over the restored copy would corrupt it.
        for (const QString &suffix : {kCompanions[0], kCompanions[1], QStringLiteral("-journal")}) {
            const QString path = live + suffix;
            QFile f(path);
            if (f.exists() && !f.remove())
                throw UserError(QStringLiteral("Could not delete %1: %2").arg(path, f.errorString()));
        }
        QString error;
        const QString temp = tempName(live);
        if (!copyToTemp(backup, temp, &error) || !replaceFile(temp, live, &error)) {
            QFile::remove(temp);
            throw UserError(QStringLiteral("Could not copy the safety copy back: %1").arg(error));
        }
        if (QFileInfo::exists(backup + kCompanions[0])) {
            const QString walTemp = tempName(live + kCompanions[0]);
            if (!copyToTemp(backup + kCompanions[0], walTemp, &error)
                || !replaceFile(walTemp, live + kCompanions[0], &error)) {
                QFile::remove(walTemp);
                throw UserError(QStringLiteral("Could not copy the safety copy's log back: %1").arg(error));
            }
        }
    });
}

} // namespace peld
