#include "ui/kit/saved_row_focus.h"

#include "ui/kit/row_widgets.h"

#include <QTimer>
#include <QWidget>

namespace peld {

SavedRowFocus::SavedRowFocus(RowWidgets *rows, std::function<QWidget *(const QString &id)> target, QObject *parent)
    : QObject(parent), target_(std::move(target))
{
    // The saved record's widget is made with the delivery that brings it and shown with it.
    connect(rows, &RowWidgets::made, this, [this] {
        if (savedId_)
            QTimer::singleShot(0, this, &SavedRowFocus::lookForIt);
    });
}

void SavedRowFocus::land(const QString &id)
{
    savedId_ = id;
    lookForIt();
}

void SavedRowFocus::lookForIt()
{
    if (!savedId_)
        return;
    QWidget *saved = target_(*savedId_);
    if (!saved)
        return;
    savedId_.reset();
    saved->setFocus(Qt::OtherFocusReason);
}

} // namespace peld
