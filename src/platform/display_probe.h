#pragma once

#include <QString>

#include <optional>

namespace peld {

// Whether the window system Qt is about to start on answers, asked before Qt's platform
// plugin connects: the plugin ends the process (SIGABRT) when it cannot reach its display,
// as after an ssh session whose forwarded X server has gone, or from cron. Reads the
// environment as Qt does: QT_QPA_PLATFORM (a list, tried in order), else the X11 display
// (DISPLAY), or Wayland (WAYLAND_DISPLAY) in a Wayland session. Window systems without a
// display (offscreen, minimal, VNC...) always answer.
//
// Gives nothing when one of them answers, otherwise the owner's sentence naming the
// display that could not be reached, or saying that none is set.
std::optional<QString> unreachableDisplay();

} // namespace peld
