#pragma once

class QLabel;
class QString;
class QWidget;

namespace peld {

// Tells assistive technology that `widget` now shows something to hear at once (a
// notice, an error, an outcome): its text (a label's) or its name is spoken once, where
// the keyboard is, without the owner moving. The widget counts its announcements
// (announcementsOf), so what would have been heard can be checked on any platform.
void announce(QWidget *widget);
// Says `text` in the window of `where` the same way.
void announceText(QWidget *where, const QString &text);
int announcementsOf(const QWidget *widget);

// A field's error: ErrorLine (error_line.h).

} // namespace peld
