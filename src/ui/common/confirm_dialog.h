#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

class QWidget;

namespace peld {

// Asks before a deletion: a dialog without a title showing `message`, with "Cancel" and
// "Delete". The answer is true only for "Delete"; Cancel, Escape, closing the dialog or
// the caller going away answer false. The dialog is window-modal and opened with open(),
// never exec().
QFuture<bool> confirmDialog(QWidget *parent, const QString &message);

// The same shape with a title (may be empty) and the labels of the accepting and the
// refusing button.
QFuture<bool> questionDialog(QWidget *parent, const QString &title, const QString &message,
                             const QString &acceptLabel, const QString &rejectLabel = QObject::tr("Cancel"));

} // namespace peld
