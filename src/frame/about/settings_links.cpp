#include "frame/about/settings_links.h"

#include "build_config.h"

namespace peld {

QString orvelleWebsiteUri() { return QString::fromUtf8(build::websiteUri); }

QString userGuideUri() { return QString::fromUtf8(build::userGuideUri); }

QString databaseLineText(const std::optional<QString> &databasePath, const std::optional<QString> &backupsDirectory)
{
    return QStringLiteral("Database: ") + databasePath.value_or(QStringLiteral("not found"))
           + QStringLiteral("\nSafety copies (made before an upgrade): ")
           + backupsDirectory.value_or(QStringLiteral("unknown"));
}

} // namespace peld
