#pragma once

#include <QApplication>
#include <QDialog>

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

} // namespace peld::test
