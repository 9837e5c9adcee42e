#pragma once

class QDialog;

namespace peld {

// When `dialog` closes, its window gives the keyboard back: to the control that had the
// focus when the dialog opened, or, when that control is gone by then or goes with what
// the dialog did, into the screen it was on. Call it just before opening the dialog.
void returnFocusAfter(QDialog *dialog);

} // namespace peld
