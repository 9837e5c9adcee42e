#pragma once

#include "build_config.h"

#include <QString>

namespace peld {

// The application's version, shown by the lock screen, the settings and the release
// notes, compared by the update check and carried by feedback mail and sync documents.
inline QString appVersion() { return QString::fromLatin1(build::appVersion); }

} // namespace peld
