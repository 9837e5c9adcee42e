#pragma once

#include <Qt>

class QAbstractItemView;
class QModelIndex;
class QScrollArea;
class QLineEdit;
class QWidget;

namespace peld {

// Where the keyboard goes when it enters `scope` (a screen coming into view, a destination
// chosen, the focus lost inside a screen): the control that last had the focus there
// while it can still take it; else the first control of its content in tab order that
// takes it; else a bare scrolling area, then the title bar's back button; else the scope
// itself, so that its shortcuts answer. The title bar's other buttons (Log out, Delete)
// never take it this way. A scope with a focus proxy inside it (the shell: its
// destination in view) is entered through the proxy.
QWidget *focusTargetIn(QWidget *scope);

// Keeps `control` (one that logs out, deletes or erases at a press) from taking the
// keyboard when it enters a screen, as the title bar's Log out and Delete never do: the
// next Enter or Space would press it. Tab still reaches it. Buttons in the danger look
// are kept off so without this.
void neverFocusOnEntry(QWidget *control);

// For a control that is disabled while the work it started runs (an export, a merge):
// when it loses the keyboard because it is disabled, it takes the keyboard back as it is
// enabled again, so the next Enter does not press whatever the keyboard moved on to (the
// title bar's Back).
void keepFocusThroughWork(QWidget *control);

// Gives `control` the keyboard; a screen reader that was told last of it having the
// keyboard is not told again (it came back after a wait elsewhere that was never told).
void giveFocusBackQuietly(QWidget *control);

// Makes every control the keyboard moves to (Tab, Shift+Tab, a screen or dialog giving
// it the focus) scroll into view in the pages around it, in every window of the
// application; a click leaves the pages where they are. Installing it again does nothing.
void bringFocusIntoView();

// Arrow keys move the keyboard from a button to the buttons around it (Qt's own move);
// the controls that never take the keyboard on entry (the title bar's Log out, Delete)
// are left out of that move: only Tab reaches them, so an arrow pressed in a screen's
// content never lands on them. Installing it again does nothing.
void keepArrowsOffTitleBarActions();

// Gives that control the focus. When that is not a control of the scope's content (its
// content still loading or not yet built), the first control of its content takes the
// keyboard as it shows, unless the owner moved the keyboard meanwhile.
void focusInto(QWidget *scope, Qt::FocusReason reason = Qt::OtherFocusReason);

// Whether `widget` can take the keyboard focus as `scope` shows it now.
bool canTakeFocus(const QWidget *widget, const QWidget *scope);

// A scrolling page is a Tab stop only while it holds no control that takes Tab: a
// screen reader landing on the bare page hears nothing, and the page scrolls to each
// control as it takes the focus anyway. A page of text alone keeps the stop, so the
// keys still scroll it.
void tabStopOnlyWhenBare(QScrollArea *area);

// A view that grows inside a scrolling page instead of scrolling itself: brings the
// cell at `index` into the page's view, as the keys move to it.
void showInPage(QAbstractItemView *view, const QModelIndex &index);
// Brings `widget` whole into the view of the page around it.
void showInPage(QWidget *widget);
// Lays out now, rather than over the next turns of the event loop, the widgets from
// `widget` up to the page around it and the page's content, so that a control that a
// change moved can be shown where it now is.
void layOutPageNow(QWidget *widget);

} // namespace peld
