#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

class QWidget;

namespace peld {

// Asks before a deletion: a dialog showing `message`, with "Cancel" and "Delete". The
// answer is true only for "Delete"; Cancel, Escape, closing the dialog or the caller
// going away answer false. "Cancel" is the default button, so Enter keeps the record;
// "Delete" takes Tab first. The window is titled "Confirm deletion" for the window list
// and screen readers; the dialog shows no heading. It is window-modal and opened with
// open(), never exec().
QFuture<bool> confirmDialog(QWidget *parent, const QString &message);

// The same shape with a title (may be empty) shown as its heading and window title, and
// the labels of the accepting and the refusing button; the refusing one is the default.
QFuture<bool> questionDialog(QWidget *parent, const QString &title, const QString &message,
                             const QString &acceptLabel, const QString &rejectLabel = QObject::tr("Cancel"));

// Asks before typing is dropped: "Discard changes?" with "Keep editing" (the default) and
// "Discard"; true only for "Discard".
QFuture<bool> discardChangesDialog(QWidget *parent);

} // namespace peld
