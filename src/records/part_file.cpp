#include "records/part_file.h"

#include "core/disk_sync.h"
#include "core/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>

namespace peld {

namespace {

const QString partSuffix = QStringLiteral(".part");

// The ".part" paths being written in this process, by their cleaned absolute form.
struct Claims {
    QMutex mutex;
    QSet<QString> paths;
};

Claims &claims()
{
    static Claims all;
    return all;
}

QString claimKey(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

PartFile::PartFile(const QString &target) : target_(target), file_(target + partSuffix)
{
    Claims &all = claims();
    const QMutexLocker lock(&all.mutex);
    all.paths.insert(claimKey(file_.fileName()));
}

PartFile::~PartFile()
{
    if (!committed_) {
        file_.close();
        QFile::remove(file_.fileName());
    }
    Claims &all = claims();
    const QMutexLocker lock(&all.mutex);
    all.paths.remove(claimKey(file_.fileName()));
}

bool PartFile::open()
{
    const QFileInfo existing(file_.fileName());
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(file_.fileName())) {
        error_ = QStringLiteral("Could not replace %1").arg(file_.fileName());
        return false;
    }
    // NewOnly: should anything appear at the path meanwhile, it is not opened. What it
    // becomes is record data: the owner's alone from its first byte.
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error_ = failureOf(file_, errno);
        return false;
    }
    return true;
}

bool PartFile::write(const QByteArray &bytes)
{
    const std::optional<QString> failed = writeEveryByte(file_, bytes);
    if (!failed)
        return true;
    error_ = *failed;
    return false;
}

bool PartFile::commit()
{
    // On the disk before the rename gives it the final name, so that a power cut never
    // leaves a partial file there.
    const std::optional<QString> failed = flushToDisk(file_);
    const bool written = !failed;
    if (failed)
        error_ = *failed;
    file_.close();
    if (written) {
        // rename() does not replace: a file already at the target goes first.
        if (QFileInfo::exists(target_) || QFileInfo(target_).isSymLink())
            QFile::remove(target_);
        committed_ = file_.rename(target_);
        if (committed_)
            syncFolderToDisk(QFileInfo(target_).absolutePath());
        else
            error_ = file_.errorString();
    }
    if (!committed_)
        QFile::remove(file_.fileName());
    return committed_;
}

int removeLeftoverPartFiles(const QString &folder)
{
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*") + partSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    Claims &all = claims();
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            continue;
        // Held while removing, so that no PartFile claims the path in between.
        const QMutexLocker lock(&all.mutex);
        if (all.paths.contains(claimKey(entry.filePath())))
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace peld
