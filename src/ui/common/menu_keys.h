#pragma once

class QMenu;

namespace peld {

// A menu opened from the keyboard (Enter, Space or the Menu key on the control that holds
// it) starts on its first entry: a screen reader then says the menu and that entry,
// rather than nothing, and Enter at once takes it. Opened by the mouse, nothing is
// picked for the owner.
void startOnFirstEntry(QMenu *menu);

} // namespace peld
