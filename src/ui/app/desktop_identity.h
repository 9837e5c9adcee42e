#pragma once

#include <QIcon>
#include <QList>
#include <QString>

namespace peld {

// How the desktop knows PELD. The application id names its desktop entry, its icon in the
// icon theme and its AppStream metadata; Wayland compositors match the window to the
// desktop entry by it, and notifications name it.
QString applicationId();

// The sizes the application's icon is drawn at for its windows.
QList<int> applicationIconSizes();

// PELD's own icon (a car on its teal tile), drawn from its SVG at each of those sizes.
QIcon applicationIcon();

// Gives the application its desktop file name and the icon its window and every dialog
// show. Called once the QApplication exists.
void presentOnDesktop();

} // namespace peld
