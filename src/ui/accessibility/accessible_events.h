#pragma once

class QWidget;

class QAbstractItemView;

namespace peld {

// Filters what reaches the accessibility bus, once for the whole application, through an
// AccessibleEventFilter (accessible_event_filter.h: each rule there says which Qt or Orca
// behaviour it works around):
// - A field that hides its text (echo mode Password, NoEcho, PasswordEchoOnEdit) sends
//   no text, caret or selection change: a screen reader neither speaks the characters
//   typed nor reads the text back when all of it is selected.
// - No description change is sent: this Qt hands the bridge the object in place of the
//   new text, and a screen reader speaking it fails. What a changed description says
//   is announced (announce.h) where it matters, and read with the control as it takes
//   the focus.
// - A control taking the focus tells its caret and selection moves after the focus,
//   not before: a screen reader hearing of the caret first would not speak the focus.
// - A field the keyboard is not in sends no caret or selection move: filled just before
//   the keyboard goes to it (a road chip pressed), a screen reader hearing of its caret
//   would take it as focused already and leave the focus unspoken.
// - A table or list without the keyboard sends no focus or selection of its cells: the
//   calendar under a typed date follows each keystroke, and a screen reader would read
//   its cells one by one over what is typed. With the keyboard in it they are sent.
// - A control still being built (made in this turn, not yet polished) sends no name,
//   state or text change: a screen being built would flood the screen reader, which then
//   drops the focus moving into it.
// - A drop-down without the keyboard tells only its last choice, once its changes have
//   stopped for a moment: a file dialog's folder drop-down follows each key typed into
//   the file name, and the flood makes a screen reader drop what comes next.
// - A read-only field sends no text change: the program set it (a make picked in a
//   dialog), and a screen reader would speak it again as typing, after reading the field
//   with its new text as the keyboard came back to it.
// - A control marked by setFocusUntold sends no focus (see there).
void filterAccessibleEvents();

// While marked, `widget` taking the keyboard is not told to screen readers: they keep
// the control they last heard of as the one with the keyboard. For a control the keyboard
// only waits on while another control's work runs. Marks add up; each is taken back.
void setFocusUntold(QWidget *widget, bool untold);
bool isFocusUntold(const QWidget *widget);

// Whether `widget` is the control screen readers were told of last as taking the keyboard.
bool focusLastToldIs(const QWidget *widget);

// Called as a list takes the keyboard: the keys start on its current row (the first when it
// has none), and that row is told as having the keyboard once the list's own focus has been
// told. Qt tells the list alone, and Orca then says only "list with n items", not the row
// the keys are on.
void enterOnCurrentRow(QAbstractItemView *list);

} // namespace peld
