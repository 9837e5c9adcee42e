#pragma once

#include <QString>

class QAction;
class QLineEdit;
class QWidget;

namespace peld {

// The eye of a password field (its trailing action `reveal`): its button takes Tab
// after `after`, the last control of the form the field is in, so Tab goes from field to
// field first. While the button has the keyboard, Space and Enter press it, Tab and
// Shift+Tab move on, and no other key reaches the field behind it.
void placeRevealButton(QLineEdit *field, QAction *reveal, QWidget *after);

// Empties a field that holds a password or a recovery code, overwriting its characters
// where the field kept them (and so in every copy of the text that shares them), and
// gives it room for the next one: typing then never moves the text, which would leave a
// copy of what was typed so far in memory given back. Also the first step for such a
// field. `text`, when given, is put in (a copy of its own: wiping the field later leaves
// `text` alone).
void clearSecretField(QLineEdit *field, const QString &text = QString());

} // namespace peld
