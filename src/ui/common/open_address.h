#pragma once

#include <QUrl>

#include <functional>

namespace peld {

// Hands an address to the platform (browser, mail program, store); false when nothing
// took it. Screens take one of these so tests can stand in for the platform.
using OpenAddress = std::function<bool(const QUrl &)>;

// The platform's own opener (QDesktopServices).
bool openWithPlatform(const QUrl &address);

} // namespace peld
