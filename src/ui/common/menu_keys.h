#pragma once

class QMenu;
class QPoint;

namespace peld {

// A menu opened from the keyboard (Enter, Space or the Menu key on the control that holds
// it) starts on its first entry: a screen reader then says the menu and that entry,
// rather than nothing, and Enter at once takes it. Opened by the mouse, nothing is
// picked for the owner.
void startOnFirstEntry(QMenu *menu);

// For a menu its holder opens itself: pops it up at `at` (global), starting on its first
// entry when the owner asked for it by keys.
void popupMenu(QMenu *menu, const QPoint &at, bool byKeys);

} // namespace peld
