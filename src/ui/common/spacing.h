#pragma once

#include <QMargins>

class QLayout;
class QWidget;

namespace peld {

// The steps every margin and gap of the interface is made of, in device-independent
// pixels.
namespace Spacing {
inline constexpr int none = 0;
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int s = 8;
inline constexpr int m = 12;
inline constexpr int l = 16;
inline constexpr int xl = 24;

// What the steps are for. A gap goes between the items of a layout (`setSpacing`,
// `addSpacing`); padding goes inside a box, round what it holds (`setContentsMargins`).
// A size that is not a step of the scale has a name here for what it is used for.
namespace gap {
inline constexpr int none = Spacing::none;  // the items touch
inline constexpr int hairline = 1;          // the rows of a dense list; a divider's width
inline constexpr int tight = xxs;           // a title and the line under it
inline constexpr int compact = xs;          // a field's label, editor and hint; small notes; tool buttons
inline constexpr int lines = 6;             // the lines of a card or of a short group
inline constexpr int normal = s;            // controls side by side, chips, a heading and what it heads
inline constexpr int parts = 10;            // the parts of a card (heading, text, buttons); an icon and its line
inline constexpr int items = m;             // the cards and blocks of a column; a row of buttons; a label and its value
inline constexpr int tile = 14;             // the parts of the recovery-code tile on the lock screen
inline constexpr int section = l;           // the sections of a form or dialog; a row's text and its control
inline constexpr int message = 20;          // a confirmation's message and its buttons
inline constexpr int addButtonRoom = 88;    // under a list: room for the floating add button over it
} // namespace gap

namespace padding {
inline constexpr int none = Spacing::none;
inline constexpr int fieldText = s;    // an editor's edge to the text it shows
inline constexpr int page = l;         // a screen's or a card's edge to its content
inline constexpr int window = 20;      // the upgrade-failed window's edge to its text
inline constexpr int widePage = xl;    // a lock or settings screen's edge to its column
inline constexpr int checkIndent = 28; // text under a check box's label, past its box
inline constexpr int emptyList = 32;   // above and below the message shown in place of a list
inline constexpr int indent = 56;      // text under a settings row's title, past its icon

// Round a dialog's content: wide on three sides, less under its buttons.
inline constexpr QMargins dialog{xl, xl, xl, l};
// A form dialog, its title nearer the top edge.
inline constexpr QMargins formDialog{xl, window, xl, l};
// A record card: less beside its menu button and under its last line's copy button.
inline constexpr QMargins recordCard{l, m, s, 14};
// A row of a list (title, line under it, control at its end), and the same row ending
// in an icon button or a check box.
inline constexpr QMargins row{l, 10, l, 10};
inline constexpr QMargins rowWithButton{l, 10, s, 10};
inline constexpr QMargins rowWithCheck{l, 10, m, 10};
// A compact row with its menu flush at its end.
inline constexpr QMargins compactRow{s, xs, none, xs};
// A date field: its text on the left, its calendar button close to the right edge.
inline constexpr QMargins dateField{m, 6, 6, 6};
// The sample-mode strip across the window and the photo viewer's bar of tool buttons.
inline constexpr QMargins banner{l, xs, s, xs};
inline constexpr QMargins toolBar{xs, xs, s, xs};
// The navigation rail's column of destinations.
inline constexpr QMargins rail{none, m, none, m};
// The drop zone's card over the photos.
inline constexpr QMargins dropZone{xl, window, xl, window};
} // namespace padding
} // namespace Spacing

// No margins round what the layout (or widget) holds.
void noMargins(QLayout *layout);
void noMargins(QWidget *widget);
// No margins and no gaps: the layout's items touch.
void packTight(QLayout *layout);
// The same margin on every side.
void setMargins(QLayout *layout, int all);
void setMargins(QWidget *widget, int all);
// `horizontal` left and right, `vertical` above and below.
void setMargins(QLayout *layout, int horizontal, int vertical);
void setMargins(QWidget *widget, int horizontal, int vertical);

} // namespace peld
