/*
 * Chooses the folder each kind of file dialog opens in, from a per-kind key in the settings store,
 * and records the folder of what the owner picked. folderFor() prefers the kept folder but falls
 * back to the documents folder given at construction. remember() writes only when the folder
 * differs.
 */
#include "frame/preferences/last_folders.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace peld {

LastFolders::LastFolders(QString documentsFolder, SettingsStore *store)
    : documents_(std::move(documentsFolder)), store_(store)
{
}

QString LastFolders::folderFor(const QString &kind) const
{
    if (store_) {
        const QString kept = preferenceKeys().lastFolder(kind).load(*store_);
        // A kept path counts only if it is absolute and still an existing directory, so a folder
        // deleted since gives the documents folder.
        if (!kept.isEmpty() && QDir::isAbsolutePath(kept) && QFileInfo(kept).isDir())
            return kept;
    }
    return documents_;
}

QString LastFolders::proposedPath(const QString &kind, const QString &fileName) const
{
    return QDir(folderFor(kind)).filePath(fileName);
}

void LastFolders::remember(const QString &kind, const QString &chosenPath)
{
    if (!store_ || chosenPath.isEmpty())
        return;
    const QFileInfo chosen(chosenPath);
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    // Skips the write when the same folder is already kept, so repeated picks in one folder leave
    // the store untouched.
    if (preferenceKeys().lastFolder(kind).load(*store_) != folder)
        preferenceKeys().lastFolder(kind).save(*store_, folder);
}

QString startFolder(const LastFolders *folders, const QString &kind)
{
    return folders ? folders->folderFor(kind) : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace peld
