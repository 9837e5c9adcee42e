#include "platform/instance_lock.h"

#include "core/owner_only.h"
#include "core/whole_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <chrono>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/sysmacros.h>
#endif

namespace peld {

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");

// The lock files this process holds, so that its own operations are not refused.
QMutex heldMutex;
QSet<QString> &heldHere()
{
    static QSet<QString> files;
    return files;
}

QString canonical(const QString &file) { return QFileInfo(file).absoluteFilePath(); }

// A lock file no live process holds is taken over, whatever it holds: a dead process's
// id, another program's, or nothing at all (a stop between the file's creation and its
// first write, or a power cut before its contents reached the disk). While a process
// holds a lock, Qt keeps a lock of the operating system on the file, so a held file is
// never removed, however old. Only a file this young whose contents name no process is
// waited for: its holder may be between creating it and locking it.
constexpr std::chrono::milliseconds takeOverAfter{1000};
constexpr std::chrono::milliseconds youngLockWait = takeOverAfter + std::chrono::milliseconds(500);

enum class Taken { taken, held, failed };

struct TakeResult {
    Taken taken;
    QString reason; // when failed: the system's reason
};

bool isYoung(const QString &file)
{
    if (!QFileInfo::exists(file))
        return false;
    const QDateTime modified = QFileInfo(file).lastModified().toUTC();
    if (!modified.isValid())
        return false;
    const qint64 age = modified.msecsTo(QDateTime::currentDateTimeUtc());
    return age >= -takeOverAfter.count() && age <= takeOverAfter.count();
}

// Why the lock file could not be written, when the failed call left no error number:
// the same bytes are written beside it, so that the system names the obstacle.
QString writeFailure(const QString &file)
{
    const QString probe = file + QStringLiteral(".check");
    const std::optional<QString> failed = writeWholeFile(probe, QByteArrayLiteral("0\npeld\n"));
    QFile::remove(probe);
    return failed ? *failed : QStringLiteral("the system gave no reason");
}

#if defined(Q_OS_LINUX)
// A device as /proc/locks writes it: major and minor number in hexadecimal, two digits at least.
QByteArray listedDevice(dev_t device)
{
    return QByteArray::number(quint64(major(device)), 16).rightJustified(2, '0') + ':'
           + QByteArray::number(quint64(minor(device)), 16).rightJustified(2, '0');
}

// The device of the file system mounted where `path` is, as the kernel names the locks on
// its files: a layered file system reports the device of the layer below for its files,
// while their locks are listed under its own. Nothing when it cannot be told.
std::optional<dev_t> mountDevice(const QString &path)
{
    // A path-only descriptor needs no right to read the file, and closing it drops no lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    QFile fdInfo(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    QByteArray mountId;
    if (fdInfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : fdInfo.readAll().split('\n')) {
            if (line.startsWith("mnt_id:"))
                mountId = line.mid(7).trimmed();
        }
    }
    ::close(fd);
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (mountId.isEmpty() || !mounts.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime ...": the mount's id, its parent's, its device.
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields.at(0) != mountId)
            continue;
        const QList<QByteArray> numbers = fields.at(2).split(':');
        bool majorRead = false;
        bool minorRead = false;
        const uint majorNumber = numbers.value(0).toUInt(&majorRead);
        const uint minorNumber = numbers.value(1).toUInt(&minorRead);
        if (numbers.size() == 2 && majorRead && minorRead)
            return makedev(majorNumber, minorNumber);
    }
    return std::nullopt;
}

// Whether the kernel lists a lock on the file at `path`, for a file this process may not
// open: /proc/locks names every lock by the device and the inode it is on. Nothing when
// that cannot be read. A lock on a file of another disk with the same inode number is
// not this file's.
std::optional<bool> lockListedFor(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray inode = QByteArray::number(quint64(info.st_ino));
    QSet<QByteArray> files{listedDevice(info.st_dev) + ':' + inode};
    if (const std::optional<dev_t> mounted = mountDevice(path))
        files.insert(listedDevice(*mounted) + ':' + inode);
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953697 0 EOF": the device and the inode.
    for (const QByteArray &line : locks.readAll().split('\n')) {
        for (const QByteArray &field : line.simplified().split(' ')) {
            if (field.count(':') == 2 && files.contains(field))
                return true;
        }
    }
    return false;
}
#endif

// Whether a live process holds the lock file: Qt keeps the system's lock on the file of
// a lock it holds. Without that lock nobody holds it, whatever the file says. A file this
// process may not read is no proof of a holder: the owner's own is made readable again
// and its lock tried; another user's is looked up in the kernel's list of locks. Nothing,
// with the system's reason in `why`, when it cannot be told.
std::optional<bool> heldByLiveProcess(const QString &file, QString *why = nullptr)
{
#if defined(Q_OS_UNIX)
    const QByteArray path = QFile::encodeName(file);
    const auto openIt = [&path] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW); };
    int fd = openIt();
    if (fd < 0 && errno == EACCES) {
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0)
            fd = openIt();
        else
            errno = EACCES;
    }
    if (fd < 0) {
        const int refused = errno;
        if (refused == ENOENT)
            return false;
#if defined(Q_OS_LINUX)
        if (const std::optional<bool> listed = lockListedFor(file))
            return listed;
#endif
        if (why)
            *why = systemReason(refused);
        return std::nullopt;
    }
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
#else
    Q_UNUSED(file);
    Q_UNUSED(why);
    return true;
#endif
}

// Removes a lock file nobody holds; the system's reason when it cannot.
std::optional<QString> removeStale(const QString &file)
{
#if defined(Q_OS_UNIX)
    if (::unlink(QFile::encodeName(file).constData()) == 0 || errno == ENOENT)
        return std::nullopt;
    return systemReason(errno);
#else
    QFile stale(file);
    if (stale.remove() || !stale.exists())
        return std::nullopt;
    return stale.errorString();
#endif
}

// Takes `lock` over its file, taking over a lock no live process holds.
TakeResult take(QLockFile &lock, const QString &file)
{
    const QFileInfo existing(file);
    // A folder, a named pipe or a device where the file belongs is no lock: opening it
    // to take it over could wait for ever.
    if ((existing.exists() || existing.isSymLink()) && !existing.isFile())
        return {Taken::failed, QStringLiteral("something other than a file is in its place")};
    lock.setStaleLockTime(takeOverAfter);
    const QString removal = file + QStringLiteral(".rmlock");
    QDeadlineTimer patience(youngLockWait);
    bool locked = false;
    int errorNumber = 0;
    for (;;) {
        // A removal of a stale lock stopped part-way leaves its own lock beside the file,
        // which would keep every later removal away.
        if (QFileInfo::exists(removal)) {
            QLockFile stale(removal);
            stale.setStaleLockTime(takeOverAfter);
            if (stale.tryLock(std::chrono::milliseconds::zero()))
                stale.unlock();
        }
        errno = 0;
        locked = lock.tryLock(std::chrono::milliseconds::zero());
        errorNumber = errno;
        if (locked || lock.error() != QLockFile::LockFailedError || patience.hasExpired()
            || !(isYoung(file) || isYoung(removal)))
            break;
        QThread::msleep(50);
    }
    // Qt gives up on a stale lock it cannot remove (a folder that may not be written, a
    // read-only mount, an immutable file) as if it were held: only a live holder is one.
    if (!locked && lock.error() == QLockFile::LockFailedError && !isYoung(file)) {
        QString unreadable;
        const std::optional<bool> held = heldByLiveProcess(file, &unreadable);
        if (!held)
            return {Taken::failed, unreadable};
        if (!*held) {
            if (const std::optional<QString> obstacle = removeStale(file))
                return {Taken::failed, *obstacle};
            errno = 0;
            locked = lock.tryLock(std::chrono::milliseconds::zero());
            errorNumber = errno;
        }
    }
    if (locked)
        return {Taken::taken, {}};
    switch (lock.error()) {
    case QLockFile::NoError:
    case QLockFile::LockFailedError:
        return {Taken::held, {}};
    case QLockFile::PermissionError:
    case QLockFile::UnknownError:
        break;
    }
    if (errorNumber != 0 && errorNumber != EEXIST)
        return {Taken::failed, systemReason(errorNumber)};
    return {Taken::failed, writeFailure(file)};
}

} // namespace

InstanceLock::InstanceLock(const AppPaths &paths, QObject *parent) : QObject(parent), paths_(paths) {}

InstanceLock::~InstanceLock()
{
    if (server_)
        server_->close();
    const QMutexLocker locker(&heldMutex);
    for (const QString &file : lockFiles(paths_))
        heldHere().remove(canonical(file));
}

QString InstanceLock::diskFullText(const QString &folder)
{
    return tr("The disk that holds %1 is full: free some space on it, then start PELD again.")
        .arg(QDir::toNativeSeparators(folder));
}

QStringList InstanceLock::lockFiles(const AppPaths &paths)
{
    return {QDir(paths.appSupport()).filePath(QStringLiteral("peld.lock")),
            QDir(paths.documents()).filePath(QStringLiteral(".peld.lock"))};
}

QString InstanceLock::socketName(const AppPaths &paths)
{
    const QByteArray key = QFileInfo(paths.appSupport()).absoluteFilePath().toUtf8();
    return QStringLiteral("peld-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

InstanceLock::Outcome InstanceLock::acquire()
{
    if (held_)
        return Outcome::acquired;
    locks_.clear();
    for (const QString &file : lockFiles(paths_)) {
        if (!makeOwnerOnlyFolder(QFileInfo(file).absolutePath())) {
            error_ = tr("The folder %1 could not be created.").arg(QFileInfo(file).absolutePath());
            locks_.clear();
            return Outcome::failed;
        }
        auto lock = std::make_unique<QLockFile>(file);
        const TakeResult result = take(*lock, file);
        if (result.taken != Taken::taken) {
            locks_.clear();
            if (result.taken == Taken::held)
                return Outcome::heldElsewhere;
            // No room for the few bytes of a lock: the disk is the obstacle, not the lock.
            if (result.reason == systemReason(ENOSPC) || result.reason == systemReason(EDQUOT))
                error_ = diskFullText(QFileInfo(file).absolutePath());
            else
                error_ = tr("The lock file %1 could not be created: %2.")
                             .arg(QDir::toNativeSeparators(file), result.reason);
            return Outcome::failed;
        }
        locks_.push_back(std::move(lock));
    }
    held_ = true;
    const QMutexLocker locker(&heldMutex);
    for (const QString &file : lockFiles(paths_))
        heldHere().insert(canonical(file));
    return Outcome::acquired;
}

void InstanceLock::listenForRaise(std::function<void()> onRaise)
{
    if (!held_ || server_)
        return;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = socketName(paths_);
    // We hold the lock, so a socket of that name is a dead instance's leftover.
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
        return;
    connect(server_, &QLocalServer::newConnection, this, [this, onRaise = std::move(onRaise)] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [socket, onRaise] {
                if (socket->readAll().contains(raiseRequest.trimmed()) && onRaise)
                    onRaise();
                socket->disconnectFromServer();
            });
        }
    });
}

bool InstanceLock::askToRaise(const AppPaths &paths)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(paths));
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(raiseRequest);
    const bool sent = socket.waitForBytesWritten(3000);
    socket.disconnectFromServer();
    return sent;
}

bool InstanceLock::heldByAnotherProcess(const AppPaths &paths)
{
    for (const QString &file : lockFiles(paths)) {
        {
            const QMutexLocker locker(&heldMutex);
            if (heldHere().contains(canonical(file)))
                continue;
        }
        if (!QFileInfo::exists(file))
            continue;
        QLockFile lock(file);
        const TakeResult result = take(lock, file);
        if (result.taken == Taken::taken) {
            lock.unlock();
            continue;
        }
        if (result.taken == Taken::held)
            return true;
    }
    return false;
}

} // namespace peld
