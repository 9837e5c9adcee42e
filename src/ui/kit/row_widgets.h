#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QAbstractItemModel;
class QBoxLayout;
class QLayout;
class QWidget;

namespace peld {

class FlowLayout;

// One widget per row of a list model, kept in a layout in row order. It follows the
// model's row changes: only inserted and changed rows get a new widget, moved rows move
// theirs, and the rest stay as they are (with their focus). A long insertion is made a
// batch at a time over a few turns of the event loop, so that no list holds up the
// interface, and several rows inserted into a list on screen start from the next turn:
// widget(row) is null for a row still to come, and completed() says when none is.
//
//     auto *rows = new RowWidgets(model, [this](int row) { return makeRow(model->at(row)); }, column, this);
class RowWidgets final : public QObject {
    Q_OBJECT

public:
    using MakeWidget = std::function<QWidget *(int row)>;

    // Rows made in one turn of the event loop.
    static constexpr int batchRows = 50;

    RowWidgets(QAbstractItemModel *model, MakeWidget make, QBoxLayout *layout, QObject *parent);
    RowWidgets(QAbstractItemModel *model, MakeWidget make, FlowLayout *layout, QObject *parent);

    // Items the layout holds before the first row (a header).
    void setLeadingItems(int count) { leading_ = count; }

    int count() const { return int(widgets_.size()); }
    QWidget *widget(int row) const { return widgets_.value(row); }
    // The row a widget shows, or -1.
    int rowOf(const QWidget *widget) const;
    // Whether every row has its widget.
    bool isComplete() const { return waiting_ == 0; }
    // Makes every row's widget again (for something all rows show, such as the unit).
    void remakeAll();

Q_SIGNALS:
    // A widget was made for `row` (once per insertion or change).
    void made(int row, QWidget *widget);
    // Every row has its widget again after a change that left some to come.
    void completed();

private:
    using Insert = std::function<void(int index, QWidget *widget)>;
    RowWidgets(QAbstractItemModel *model, MakeWidget make, QLayout *layout, Insert insert, QObject *parent);

    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRows(int first, int last, int destination);
    void remakeRows(int first, int last);
    void rebuild();
    // Makes up to one batch of the rows still to come, in order; the rest in the next turn.
    void makeWaiting();
    // Makes the rows still to come from the next turn of the event loop.
    void queueWaiting();
    int layoutIndexOf(int row) const;
    void place(int row, QWidget *widget);
    void chainTabOrder();

    QAbstractItemModel *model_;
    MakeWidget make_;
    QLayout *layout_;
    // The widget the layout lays out.
    QWidget *holder_;
    Insert insert_;
    // In row order; null where a row's widget is still to be made.
    QList<QWidget *> widgets_;
    int waiting_ = 0;
    int leading_ = 0;
    bool queued_ = false;
};

} // namespace peld
