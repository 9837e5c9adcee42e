#include "ui/common/file_dialog_history.h"

#include "core/owner_only.h"

#include <QDir>
#include <QSettings>

namespace peld {

QString fileDialogHistoryFile(const QString &folder) { return QDir(folder).filePath(QStringLiteral("QtProject.conf")); }

void keepFileDialogHistoryIn(const QString &folder)
{
    makeOwnerOnlyFolder(folder);
    keepToOwner(folder);
    const QString file = fileDialogHistoryFile(folder);
    keepToOwner(file);
    // Settings are written whole under a temporary name that takes the mode of the file
    // it replaces: one made owner-only stays so.
    makeOwnerOnlyFile(file);
    // Only Qt's own dialogs use QSettings here: PELD's settings are a store of their own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace peld
