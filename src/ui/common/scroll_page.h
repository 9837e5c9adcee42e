#pragma once

class QScrollArea;
class QWidget;

namespace peld {

// How a scrolling page sits in its window.
struct ScrollPageStyle {
    // A horizontal scroll bar when the content is wider than the window (a page of fixed
    // width); otherwise the content takes the window's width and wraps.
    bool scrollsSideways = false;
    // The content shows the background of the dialog around it rather than its own.
    bool onDialogBackground = false;
};

// `content` in a frameless area that scrolls it up and down, taking the width it is given;
// the area is a Tab stop only while it holds nothing the keyboard can reach. A page made
// later (null `content`) goes in with the area's setWidget.
QScrollArea *scrollPage(QWidget *content, ScrollPageStyle style = {});

} // namespace peld
