#pragma once

namespace peld {

// How screens are heard as the keyboard enters them. A screen (a page of a stacked
// widget: the window's stack, the shell's destinations) is named by its accessible name,
// else by its title bar's title, so a screen reader says the title before the first
// control the keyboard lands on; the stacked widgets around screens, which say nothing
// of their own, are left out of what is spoken. Installed once for the application.
void nameScreensForScreenReaders();

} // namespace peld
