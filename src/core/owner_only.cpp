#include "core/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace peld {

bool makeOwnerOnlyFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QStringList missing;
    for (QString path = QFileInfo(folder).absoluteFilePath(); !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &created : std::as_const(missing))
        QFile::setPermissions(created, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFileInfo(folder).isDir();
}

bool keepToOwner(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists())
        return true; // a link's mode means nothing; what it leads to is not ours to change
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (!(now & others))
        return true;
    return QFile::setPermissions(path, now & ~others);
}

bool keepFolderToOwner(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return true;
    bool kept = keepToOwner(folder);
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot))
        kept = keepToOwner(entry.filePath()) && kept;
    return kept;
}

} // namespace peld
