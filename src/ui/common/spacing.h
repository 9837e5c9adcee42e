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

// Round a dialog's content: wide on three sides, less under its buttons.
inline constexpr QMargins dialog{xl, xl, xl, l};
} // namespace Spacing

// No margins round what the layout (or widget) holds.
void noMargins(QLayout *layout);
void noMargins(QWidget *widget);
// No margins and no gaps: the layout's items touch.
void flush(QLayout *layout);
// The same margin on every side.
void setMargins(QLayout *layout, int all);
void setMargins(QWidget *widget, int all);
// `horizontal` left and right, `vertical` above and below.
void setMargins(QLayout *layout, int horizontal, int vertical);
void setMargins(QWidget *widget, int horizontal, int vertical);

} // namespace peld
