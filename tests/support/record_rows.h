#pragma once

// Driving a view of records (a RecordRowsView, the photo grid) as the owner does: a click
// on a row or its end button, a key on its current row, and what a screen reader is told
// of a row.

#include "ui/kit/record_rows_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace peld::test {

// The view's rows, top first, as assistive technology is shown them.
inline QStringList accessibleRowNames(QAbstractItemView *view)
{
    QStringList names;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    if (!list)
        return names;
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface *row = list->child(i))
            names << row->text(QAccessible::Name);
    return names;
}

// Presses row `row` of `view` as a screen reader does, through its accessible form: false
// when the row offers no press.
inline bool pressAccessibleRow(QAbstractItemView *view, int row)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *cell = list ? list->child(row) : nullptr;
    QAccessibleActionInterface *actions = cell ? cell->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

inline void clickEndButton(RecordRowsView *view, int row)
{
    view->scrollTo(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->endButtonRect(row).center());
}

// A click on the row away from its end button, as the owner presses a row.
inline void clickRow(QAbstractItemView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).topLeft() + QPoint(4, 4));
}

// `key` on the row, with the keyboard in the list.
inline void pressOnRow(QAbstractItemView *view, int row, Qt::Key key)
{
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, key);
}

// The tooltip shown over `at` in the view.
inline QString toolTipAt(QAbstractItemView *view, const QPoint &at)
{
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace peld::test
