#pragma once

#include <QString>

#include <optional>

namespace peld {

// The maker's website and the user guide on it (settings of the build).
QString orvelleWebsiteUri();
QString userGuideUri();

// "Database: <path or not found>\nSafety copies (made before an upgrade): <folder or unknown>".
QString databaseLineText(const std::optional<QString> &databasePath, const std::optional<QString> &backupsDirectory);

} // namespace peld
