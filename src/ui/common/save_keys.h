#pragma once

class QAbstractButton;
class QWidget;

namespace peld {

// The keys that save a form wherever the keyboard is inside `form` (a screen or a
// dialog), a text of several lines included: Ctrl+S (the platform's Save) and
// Ctrl+Enter press `save`, as a click would; nothing happens while it is disabled.
void saveOnKeys(QWidget *form, QAbstractButton *save);

} // namespace peld
