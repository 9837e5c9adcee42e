#pragma once

class QWidget;

namespace peld {

// Makes a value control (drop-down, spin box, slider) take wheel turns only while it has
// the keyboard focus, which it gets from a click or Tab, never from the wheel itself. An
// unfocused control passes the wheel on, so the scrolling page around it scrolls instead
// of the value changing under a passing pointer.
void takeWheelOnlyWhenFocused(QWidget *control);

} // namespace peld
