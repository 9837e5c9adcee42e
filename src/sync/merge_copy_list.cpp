#include "sync/merge_copy_list.h"

#include "core/whole_file.h"
#include "records/stored_file_name.h"
#include "sync/file_access_error.h"
#include "sync/stored_file_rows.h"
#include "sync/sync_log.h"

#include <QFileInfo>

#include <cerrno>

namespace peld {

namespace {

using stored_file_rows::joined;

// The names on the copy list of `folder`, those the stored-name rule accepts.
QStringList namesOnList(const QString &folder, const QStringList &extensions)
{
    QStringList names;
    QFile list(MergeCopyList::pathIn(folder));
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

} // namespace

MergeCopyList::MergeCopyList(QString folder) : folder_(std::move(folder)) {}

QString MergeCopyList::pathIn(const QString &folder) { return joined(folder, QStringLiteral(".merge-copies")); }

void MergeCopyList::note(const QString &name)
{
    if (!file_) {
        file_ = std::make_unique<QFile>(pathIn(folder_));
        errno = 0;
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Append))
            throw FileWriteError(file_->fileName(), failureOf(*file_, errno));
    }
    // On the disk before the copy begins, so that a stop part-way leaves its name there.
    std::optional<QString> failed = writeEveryByte(*file_, name.toUtf8() + '\n');
    if (!failed)
        failed = flushToDisk(*file_);
    if (failed)
        throw FileWriteError(file_->fileName(), *failed);
    noted_.append(name);
}

void MergeCopyList::clear(const QSet<QString> &live)
{
    removeUnnamed(folder_, noted_, live);
    if (file_) {
        file_->close();
        file_->remove();
    }
}

void MergeCopyList::clearLeftover(const QString &folder, const QStringList &extensions, const QSet<QString> &live)
{
    if (!QFileInfo::exists(pathIn(folder)))
        return;
    removeUnnamed(folder, namesOnList(folder, extensions), live);
    QFile::remove(pathIn(folder));
}

} // namespace peld
