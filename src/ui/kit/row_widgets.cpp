#include "ui/kit/row_widgets.h"

#include "ui/common/flow_layout.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBoxLayout>
#include <QTimer>
#include <QWidget>

namespace peld {

RowWidgets::RowWidgets(QAbstractItemModel *model, MakeWidget make, QBoxLayout *layout, QObject *parent)
    : RowWidgets(model, std::move(make), layout, [layout](int index, QWidget *widget) {
          layout->insertWidget(index, widget);
      }, parent)
{
}

RowWidgets::RowWidgets(QAbstractItemModel *model, MakeWidget make, FlowLayout *layout, QObject *parent)
    : RowWidgets(model, std::move(make), layout, [layout](int index, QWidget *widget) {
          layout->insertWidget(index, widget);
      }, parent)
{
}

RowWidgets::RowWidgets(QAbstractItemModel *model, MakeWidget make, QLayout *layout, Insert insert, QObject *parent)
    : QObject(parent), model_(model), make_(std::move(make)), layout_(layout), holder_(layout->parentWidget()),
      insert_(std::move(insert))
{
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parentIndex, int first, int last) {
                if (!parentIndex.isValid())
                    insertRows(first, last);
            });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parentIndex, int first, int last) {
                if (!parentIndex.isValid())
                    removeRows(first, last);
            });
    connect(model_, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                moveRows(first, last, destination);
            });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                remakeRows(topLeft.row(), bottomRight.row());
            });
    connect(model_, &QAbstractItemModel::modelReset, this, &RowWidgets::rebuild);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &RowWidgets::rebuild);
    rebuild();
}

int RowWidgets::rowOf(const QWidget *widget) const
{
    if (!widget)
        return -1;
    return int(widgets_.indexOf(widget));
}

int RowWidgets::layoutIndexOf(int row) const
{
    int index = leading_;
    for (int i = 0; i < row; ++i)
        if (widgets_.at(i))
            ++index;
    return index;
}

void RowWidgets::place(int row, QWidget *widget)
{
    widgets_[row] = widget;
    insert_(layoutIndexOf(row), widget);
}

void RowWidgets::insertRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        widgets_.insert(row, nullptr);
    const int count = last - first + 1;
    waiting_ += count;
    // Several rows into a list on screen (a first delivery, "Show all") come from the next
    // turn: the delivery that brought them, and the paint after it, do not wait for them.
    // One row (an added record) comes at once, in step with the rows changed beside it.
    if (count > 1 && holder_ && holder_->isVisible())
        queueWaiting();
    else
        makeWaiting();
}

void RowWidgets::queueWaiting()
{
    if (queued_)
        return;
    queued_ = true;
    // A timer rather than a zero wait, so that other work gets its turn in between.
    QTimer::singleShot(1, this, [this] {
        queued_ = false;
        makeWaiting();
        if (waiting_ == 0)
            Q_EMIT completed();
    });
}

void RowWidgets::makeWaiting()
{
    if (waiting_ == 0)
        return;
    const int batch = std::min(waiting_, batchRows);
    // Each widget shown into a visible holder would lay the whole page out again: the
    // holder is hidden while a batch goes in and shown once after (unless the keyboard is
    // in it, which hiding would move).
    const bool quiet = batch > 1 && holder_ && holder_->isVisible() &&
                       !holder_->isAncestorOf(QApplication::focusWidget());
    if (quiet)
        holder_->hide();
    int made = 0;
    int index = leading_;
    for (int row = 0; row < widgets_.size() && made < batch; ++row) {
        if (widgets_.at(row)) {
            ++index;
            continue;
        }
        QWidget *widget = make_(row);
        widgets_[row] = widget;
        insert_(index++, widget);
        if (!quiet && holder_ && holder_->isVisible())
            widget->show();
        ++made;
        Q_EMIT this->made(row, widget);
    }
    waiting_ -= made;
    if (quiet)
        holder_->show();
    chainTabOrder();
    if (waiting_ > 0)
        queueWaiting();
}

void RowWidgets::removeRows(int first, int last)
{
    for (int row = last; row >= first; --row) {
        QWidget *widget = widgets_.takeAt(row);
        if (!widget) {
            --waiting_;
            continue;
        }
        const bool hadFocus = widget->isAncestorOf(QApplication::focusWidget()) || widget->hasFocus();
        // Out of the layout now, so that rows placed in the same turn count right.
        layout_->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
        if (!hadFocus)
            continue;
        for (int next = qMin(row, int(widgets_.size()) - 1); next >= 0; --next) {
            if (QWidget *neighbour = widgets_.at(next)) {
                neighbour->setFocus();
                break;
            }
        }
    }
}

void RowWidgets::moveRows(int first, int last, int destination)
{
    // destination is the row before which the block goes, counted before the move.
    const QList<QWidget *> block = widgets_.mid(first, last - first + 1);
    widgets_.remove(first, block.size());
    const int to = destination > last ? destination - int(block.size()) : destination;
    for (int i = 0; i < block.size(); ++i) {
        widgets_.insert(to + i, block.at(i));
        if (QWidget *widget = block.at(i))
            layout_->removeWidget(widget);
    }
    for (int i = 0; i < block.size(); ++i)
        if (QWidget *widget = block.at(i))
            insert_(layoutIndexOf(to + i), widget);
    chainTabOrder();
}

void RowWidgets::remakeRows(int first, int last)
{
    for (int row = first; row <= last && row < widgets_.size(); ++row) {
        QWidget *old = widgets_.at(row);
        if (!old)
            continue; // made from the current row when its turn comes
        const bool hadFocus = old->hasFocus();
        // A part of the row with the focus (a tick) hands it to the same part of the new one.
        QWidget *focused = QApplication::focusWidget();
        const QString focusedPart = old->isAncestorOf(focused) ? focused->objectName() : QString();
        QWidget *widget = make_(row);
        widgets_[row] = widget;
        delete layout_->replaceWidget(old, widget);
        old->hide();
        old->deleteLater();
        if (holder_ && holder_->isVisible())
            widget->show();
        if (hadFocus)
            widget->setFocus();
        else if (!focusedPart.isEmpty())
            if (QWidget *part = widget->findChild<QWidget *>(focusedPart))
                part->setFocus();
        Q_EMIT made(row, widget);
    }
    chainTabOrder();
}

void RowWidgets::remakeAll()
{
    if (!widgets_.isEmpty())
        remakeRows(0, int(widgets_.size()) - 1);
}

void RowWidgets::chainTabOrder()
{
    // Tab walks the rows in list order, each row's own controls right after it.
    QList<QWidget *> chain;
    for (QWidget *widget : std::as_const(widgets_)) {
        if (!widget)
            continue;
        chain.append(widget);
        for (QWidget *part : widget->findChildren<QWidget *>()) {
            if (part->focusPolicy() & Qt::TabFocus)
                chain.append(part);
        }
    }
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void RowWidgets::rebuild()
{
    if (!widgets_.isEmpty())
        removeRows(0, int(widgets_.size()) - 1);
    if (const int rows = model_->rowCount(); rows > 0)
        insertRows(0, rows - 1);
}

} // namespace peld
