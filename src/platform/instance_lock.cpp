#include "platform/instance_lock.h"

#include "core/owner_only.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMutex>
#include <QSet>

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
        // Held for the whole run: only a dead owner makes it stale, never its age.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            const QLockFile::LockError reason = lock->error();
            locks_.clear();
            if (reason == QLockFile::LockFailedError)
                return Outcome::heldElsewhere;
            error_ = tr("The lock file %1 could not be created.").arg(file);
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
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
            continue;
        }
        if (lock.error() == QLockFile::LockFailedError)
            return true;
    }
    return false;
}

} // namespace peld
