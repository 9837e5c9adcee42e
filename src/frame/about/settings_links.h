#pragma once

#include <QString>

#include <optional>

namespace peld {

// True only for an address whose scheme is exactly "https" and that has a host: the
// only kind the settings screen hands to the browser.
bool isSecureWebAddress(const QString &address);

// The maker's website and the user guide on it (settings of the build).
QString orvelleWebsiteUri();
QString userGuideUri();

// "Database: <path or not found>\nSafety copies (made before an upgrade): <folder or unknown>".
QString databaseLineText(const std::optional<QString> &databasePath, const std::optional<QString> &backupsDirectory);

} // namespace peld
