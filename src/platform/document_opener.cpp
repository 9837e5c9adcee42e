#include "platform/document_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace peld {

std::optional<QString> SystemDocumentOpener::open(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return QStringLiteral("The file is missing from this computer.");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(filePath)))
        return QStringLiteral("No program on this computer could open the file.");
    return std::nullopt;
}

} // namespace peld
