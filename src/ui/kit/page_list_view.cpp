#include "ui/kit/page_list_view.h"

#include "ui/common/keyboard_focus.h"

#include <QTimer>

namespace peld {

void PageListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QListView::scrollTo(index, hint);
    // The page scrolls, not the list: bring the row into the page's view, once the layouts
    // that a key or a delivery started are done (the last row asked for wins).
    pageRow_ = index;
    QTimer::singleShot(0, this, [this] { showInPage(this, pageRow_); });
}

void PageListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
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
