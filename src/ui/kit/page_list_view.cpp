#include "ui/kit/page_list_view.h"

#include "ui/accessibility/accessible_events.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/theme.h"
#include "ui/kit/record_list_model.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <map>

namespace peld {

namespace {

// One row of the list as a screen reader finds it: named and described by the model, in
// the list's own selection and focus, and pressed as Enter or a click opens it.
class AccessibleRow final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleRow(PageListView *view, const QModelIndex &index) : view_(view), index_(index) {}

    // Whether it still stands for `row` of the list.
    bool holds(int row) const { return isValid() && index_.row() == row; }

    bool isValid() const override { return view_ && index_.isValid() && index_.model() == view_->model(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = index_.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description)
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = view_->visualRect(index_);
        return QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.selectable = true;
        state.focused = view_->hasFocus() && view_->currentIndex() == QModelIndex(index_);
        state.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index_);
        // What the page around the list shows of it, not the whole list.
        if (!view_->viewport()->visibleRegion().intersects(view_->visualRect(index_)))
            state.offscreen = true;
        if (!view_->isEnabled())
            state.disabled = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() && view_->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction() || !isValid() || !view_->isEnabled())
            return;
        const int row = index_.row();
        view_->setCurrentIndex(index_);
        Q_EMIT view_->opened(row);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PageListView> view_;
    QPersistentModelIndex index_;
};

// The list itself: its rows, made as they are asked for and remade once a row moved.
class AccessibleRows final : public QAccessibleWidget {
public:
    explicit AccessibleRows(PageListView *view) : QAccessibleWidget(view, QAccessible::List) {}

    ~AccessibleRows() override
    {
        for (const auto &[row, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0; }

    QAccessibleInterface *child(int row) const override
    {
        if (row < 0 || row >= childCount())
            return nullptr;
        if (const auto made = rows_.find(row); made != rows_.end()) {
            auto *cell = static_cast<AccessibleRow *>(QAccessible::accessibleInterface(made->second));
            if (cell && cell->holds(row))
                return cell;
            QAccessible::deleteAccessibleInterface(made->second);
            rows_.erase(made);
        }
        auto *cell = new AccessibleRow(view(), view()->model()->index(row, 0, view()->rootIndex()));
        rows_[row] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (const auto &[row, id] : rows_)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<const AccessibleRow *>(child)->holds(row) ? row : -1;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    PageListView *view() const { return static_cast<PageListView *>(widget()); }

    mutable std::map<int, QAccessible::Id> rows_;
};

QAccessibleInterface *accessibleRowsFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String(PageListView::staticMetaObject.className()) || !object || !object->isWidgetType())
        return nullptr;
    return new AccessibleRows(static_cast<PageListView *>(object));
}

} // namespace

PageListView::PageListView(QWidget *parent) : QListView(parent)
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(&accessibleRowsFactory);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The page shows through: the rows lie on it as its other rows do.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    followTheme(this, [this] { viewport()->update(); });
}

void PageListView::focusNewRowOnceShown(QWidget *scope, QWidget *cameFrom)
{
    QAbstractItemModel *rows = model();
    if (!rows)
        return;
    QSet<QString> held;
    for (int row = 0; row < rows->rowCount(); ++row)
        held.insert(rows->index(row, 0).data(RecordListModelBase::IdRole).toString());
    stopAwaitingNewRow();
    heldBefore_ = std::move(held);
    landingScope_ = scope ? scope : parentWidget();
    landingCameFrom_ = cameFrom;
    // A delivery may change the rows in several steps: the list is looked at once it is over.
    const auto afterChange = [this] { QTimer::singleShot(0, this, &PageListView::focusNewRow); };
    newRowWatch_ = {connect(rows, &QAbstractItemModel::rowsInserted, this, afterChange),
                    connect(rows, &QAbstractItemModel::rowsRemoved, this, afterChange),
                    connect(rows, &QAbstractItemModel::dataChanged, this, afterChange),
                    connect(rows, &QAbstractItemModel::modelReset, this, afterChange),
                    connect(rows, &QAbstractItemModel::layoutChanged, this, afterChange),
                    // The owner moved on in this window: the keyboard stays with them. (Nothing
                    // focused, or another window, is not a move: the dialog that asked closing
                    // and the window coming back are on the way back here.)
                    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
                        if (now && now->window() == window() && landingScope_ && now != landingScope_ &&
                            now != landingCameFrom_ && !landingScope_->isAncestorOf(now))
                            stopAwaitingNewRow();
                    })};
}

void PageListView::stopAwaitingNewRow()
{
    heldBefore_.reset();
    for (const auto &connection : std::as_const(newRowWatch_))
        disconnect(connection);
    newRowWatch_.clear();
}

void PageListView::focusNewRow()
{
    if (!heldBefore_)
        return;
    const QSet<QString> held = *heldBefore_;
    stopAwaitingNewRow();
    QAbstractItemModel *rows = model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        if (held.contains(index.data(RecordListModelBase::IdRole).toString()))
            continue;
        if (!isVisible())
            return;
        setCurrentIndex(index);
        setFocus(Qt::OtherFocusReason);
        return;
    }
}

void PageListView::landOn(const QString &recordId)
{
    const int row = rowWithId(model(), recordId);
    if (row < 0 || !isVisible())
        return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const bool toldAlready = hasFocus() && currentIndex() == index;
    setCurrentIndex(index);
    scrollTo(index);
    if (!hasFocus()) {
        // Its focus tells the current row (enterOnCurrentRow).
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (toldAlready && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void PageListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QListView::scrollTo(index, hint);
    if (inPlace_)
        return;
    // The page scrolls, not the list: bring the row into the page's view, once the layouts
    // that a key or a delivery started are done (the last row asked for wins).
    pageRow_ = index;
    QTimer::singleShot(0, this, [this] {
        showInPage(this, pageRow_);
        if (followedBy_ && followedBy_->isVisible() && pageRow_.isValid() && pageRow_.row() == model()->rowCount() - 1)
            showInPage(followedBy_);
    });
}

int PageListView::shownHeight() const
{
    // A list with rows of its own to scroll shows its box; one as tall as its rows shows
    // what the page around it does.
    if (verticalScrollBar()->maximum() > 0)
        return viewport()->height();
    for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *page = qobject_cast<QAbstractScrollArea *>(up))
            return page->viewport()->height();
    return viewport()->visibleRegion().boundingRect().height();
}

QModelIndex PageListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    QAbstractItemModel *rows = model();
    if ((action != MovePageDown && action != MovePageUp) || !current.isValid() || !rows || rows->rowCount() == 0)
        return QListView::moveCursor(action, modifiers);
    const QRect at = visualRect(current);
    const int rowHeight = std::max(1, at.height());
    // At least one row, however little of the list shows.
    const int step = std::max(1, shownHeight() / rowHeight) * rowHeight;
    const QPoint to = at.center() + QPoint(0, action == MovePageDown ? step : -step);
    const QModelIndex first = rows->index(0, 0, rootIndex());
    const QModelIndex last = rows->index(rows->rowCount(rootIndex()) - 1, 0, rootIndex());
    if (to.y() < visualRect(first).top())
        return first;
    if (to.y() > visualRect(last).bottom())
        return last;
    const QModelIndex there = indexAt(to);
    // Past the last picture of a grid's last row: the last one.
    return there.isValid() ? there : last;
}

void PageListView::setVerticalScrollModeInPlace(ScrollMode mode)
{
    inPlace_ = true;
    setVerticalScrollMode(mode);
    inPlace_ = false;
}

bool PageListView::viewportEvent(QEvent *event)
{
    // A list as tall as its rows has nothing of its own to scroll.
    if (event->type() == QEvent::Wheel && (!hasFocus() || verticalScrollBar()->maximum() <= 0)) {
        // Ignored: Qt hands the turn on to the page around the list.
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

void PageListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool opens = key == Qt::Key_Return || key == Qt::Key_Enter || (spaceOpens_ && key == Qt::Key_Space);
    if (opens && currentIndex().isValid()) {
        Q_EMIT opened(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void PageListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    pressedRow_ = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
    QListView::mousePressEvent(event);
    viewport()->update();
}

void PageListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const int row = std::exchange(pressedRow_, -1);
    viewport()->update();
    const QModelIndex index = indexAt(at);
    if (row >= 0 && index.isValid() && index.row() == row && event->button() == Qt::LeftButton)
        rowClicked(row, at);
}

void PageListView::rowClicked(int row, const QPoint &) { Q_EMIT opened(row); }

void PageListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    enterOnCurrentRow(this);
    viewport()->update();
}

void PageListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void PageListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // The row the keys moved to comes into the page's view (the list's own scrolling
    // alone would not move the page).
    if (current.isValid() && isVisible())
        scrollTo(current);
    viewport()->update();
}

} // namespace peld
