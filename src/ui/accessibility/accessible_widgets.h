#pragma once

#include <QString>
#include <Qt>

class QAbstractItemView;
class QComboBox;

namespace peld {

// Qt's accessible forms of three kinds of widget, mended for screen readers on Linux.
//
// A plain frame (a card, a divider) is a grouping, not a window: Qt calls it a border,
// which reaches the screen reader as a frame, the role of a window, and Orca then drops
// the keyboard moves of every control inside it as moves in a window that is not active.
//
// Every drop-down is as a screen reader on Linux expects it: named by its
// label (the label whose buddy it is, wherever that label sits in the window, or else its
// own accessible name), its shown choice readable as its text, and a new choice made with
// the keys while it is closed spoken at once. Qt's own drop-down hands its choice over as
// its name, relates only a label beside it in the same parent, and tells a changed choice
// in a way Orca does not speak.
//
// A one-line text field hands its text over as one run of attributes: Qt's own hands an
// empty run at every offset, and Orca then reads the text without its last character.
// Installs them, once; each widget made afterwards takes them.
void exposeAccessibleWidgets();

// The item data role of a drop-down entry that does something instead of being chosen
// ("Add a new garage..."): the drop-down goes back to its choice as the entry opens what it
// opens, and neither the entry nor the choice it went back to is said over that.
constexpr int actionEntryRole = Qt::UserRole + 0x7e1d;

// The choice the drop-down shows: its current entry, or its placeholder while it has none.
QString shownChoice(const QComboBox *box);

// A list or table that says the row the keys are on as the keyboard enters it: it starts
// on its first row, so the first Down goes to the second, and after the view's own focus
// ("list with n items") the current row is told once more, so that it is what is heard.
void tellCurrentRowOnEntry(QAbstractItemView *view);

} // namespace peld
