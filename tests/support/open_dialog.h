#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace peld::test {

// The visible top-level dialog with this object name, if any.
inline QDialog *openDialog(const char *objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == QLatin1String(objectName) && d->isVisible())
            return d;
    }
    return nullptr;
}

// Deletes every top-level dialog (a dialog inside another goes with it).
inline void deleteOpenDialogs()
{
    QList<QPointer<QDialog>> dialogs;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialogs << dialog;
    for (const QPointer<QDialog> &dialog : dialogs)
        delete dialog.data();
}

} // namespace peld::test
