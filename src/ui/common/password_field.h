#pragma once

class QAction;
class QLineEdit;
class QWidget;

namespace peld {

// The eye of a password field (its trailing action `reveal`): its button takes Tab
// after `after`, the last control of the form the field is in, so Tab goes from field to
// field first. While the button has the keyboard, Space and Enter press it, Tab and
// Shift+Tab move on, and no other key reaches the field behind it.
void placeRevealButton(QLineEdit *field, QAction *reveal, QWidget *after);

} // namespace peld
