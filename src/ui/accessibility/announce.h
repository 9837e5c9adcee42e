#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace peld {

// Tells assistive technology that `widget` now shows something to hear at once (a
// notice, an error, an outcome): its text (a label's) or its name is spoken once, where
// the keyboard is, without the owner moving. The widget counts its announcements
// (announcementsOf), so what would have been heard can be checked on any platform.
void announce(QWidget *widget);
// Says `text` in the window of `where` the same way.
void announceText(QWidget *where, const QString &text);
// Says `text` after what is being said: after this turn's utterance (whatever else is said
// in this turn, before or after the call), as an utterance of its own. Orca speaks
// utterances in the order they show, each to its end unless a key cuts it, so `text` is
// heard once what is said now has been. For what follows from the owner's last step and
// must not come before what is said of the step itself (a field a choice brings, after
// the choice). `instead`, when still waiting to be said, is not said: a text to follow
// that `text` has made untrue (a field gone again before it was said to have come).
void announceTextAfter(QWidget *where, const QString &text, const QString &instead = {});
int announcementsOf(const QWidget *widget);

// A field's error: ErrorLine (error_line.h).

} // namespace peld
