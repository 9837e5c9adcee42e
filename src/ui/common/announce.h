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

// Shows `text` (plain text) in `line` as the error of `field`: the field's description
// says it, so a screen reader landing on the field hears it, and the line announces it.
// An empty text clears the line and takes the error out of the description again. The
// line's visibility is the caller's.
void showFieldError(QWidget *field, QLabel *line, const QString &text);
// The same without the announcement, for an error that follows each key typed.
void describeFieldError(QWidget *field, QLabel *line, const QString &text);

} // namespace peld
