#include "ui/common/open_address.h"

#include <QDesktopServices>

namespace peld {

bool openWithPlatform(const QUrl &address) { return QDesktopServices::openUrl(address); }

} // namespace peld
