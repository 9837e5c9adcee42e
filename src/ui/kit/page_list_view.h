#pragma once

#include <QAbstractItemModel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <QList>
#include <QSet>

#include <functional>
#include <iterator>
#include <optional>
#include <vector>

namespace peld {

// A list view that grows inside a scrolling page instead of scrolling itself (the record
// rows, the photo grid): it is as tall as its rows and only what the page shows of it is
// drawn; the row the keys move to comes into the page's view, the keyboard lands on the
// first row, and the current row is drawn as such only while the view has the focus. The
// wheel over it scrolls the page (only a list too long for any page, a box of its own,
// scrolls itself while it has the keyboard). Enter on the current row and a left click
// released on the row it was pressed on open the row; a screen reader finds each row as a
// list item that answers press (opens it, as Enter or a click does).
class PageListView : public QListView {
    Q_OBJECT

public:
    // Drawn on the page (no frame, no background of its own, no scroll bars), keyboard by
    // Tab and a click, no selection of its own; repainted as the theme changes.
    explicit PageListView(QWidget *parent = nullptr);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The height of the part of the page the window shows (the list's own box when it
    // scrolls itself): what Page Down and Page Up move by.
    int shownHeight() const;

    // Before a record is saved or added: the keyboard goes to the first row whose id (the
    // model's record id) the list does not hold now, once the list shows it, with the next
    // change of the rows (which brings the record); when that change does not show it,
    // nothing moves. Nor does it when the owner has meanwhile taken the keyboard somewhere
    // in the window outside `scope` (the list's section; the list's parent when none is
    // given) other than `cameFrom` (the control the add started from, where the keyboard
    // comes back to from a dialog): a slow save does not pull them back from where they went.
    void focusNewRowOnceShown(QWidget *scope = nullptr, QWidget *cameFrom = nullptr);

    // The keyboard to the row of the record `recordId` (the model's record id), told to
    // screen readers as the row it is on also when it was on it already (a deletion moved
    // the current row without a word). Nothing moves while the list is hidden.
    void landOn(const QString &recordId);

    // The control right under the list (a "Show all" button): it comes into the page's view
    // with the last row, so the end of the list is never the end of what the owner sees.
    void setFollowedBy(QWidget *below) { followedBy_ = below; }

Q_SIGNALS:
    // The row opened: by the keys, a click or a screen reader's press (what each view
    // takes for an open is its own).
    void opened(int row);

protected:
    // Taller than this, the list is a box of its own this high that scrolls: no widget is
    // taller than 16,777,215 pixels, and a page holds four such lists besides its rows.
    // (Whoever lays the list out gives it no alignment in its layout: an aligned item is
    // cut at 524,287 pixels.)
    static constexpr qint64 tallestList = 3500000;
    static constexpr int longListHeight = 640;

    // Sets how the list scrolls in a box of its own without moving the page: Qt brings
    // the row at the list's top into view again as the mode changes.
    void setVerticalScrollModeInPlace(ScrollMode mode);

    // Space opens the current row too (the photo grid), instead of selecting it.
    void setSpaceOpens(bool opens) { spaceOpens_ = opens; }
    // The row a left press is held on now, or -1.
    int pressedRow() const { return pressedRow_; }
    // A left click on `row`, released at `at` (in the viewport) on the row it was pressed
    // on: opens it. A view with buttons on its rows tells them apart here.
    virtual void rowClicked(int row, const QPoint &at);

    // Page Down and Page Up move by the rows that fit in what the window shows of the list
    // (the list's own page is all its rows); the page follows the row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void focusNewRow();
    void stopAwaitingNewRow();

    bool spaceOpens_ = false;
    bool inPlace_ = false;
    QPointer<QWidget> followedBy_;
    int pressedRow_ = -1;
    QPersistentModelIndex pageRow_;
    // The ids the list held before the record came; empty when no record is awaited.
    std::optional<QSet<QString>> heldBefore_;
    QList<QMetaObject::Connection> newRowWatch_;
    QPointer<QWidget> landingScope_;
    QPointer<QWidget> landingCameFrom_;
};

// Keeps `made` (one slot per row of `model`: what a view makes for a row the first time it is
// drawn) in step with the model's rows while `context` lives: inserted rows start empty,
// removed rows take theirs away, moved rows take theirs along; `countChanged` runs after
// rows came or went. Changed rows and resets are the owner's to handle.
template <typename T>
void followRows(QAbstractItemModel *model, QObject *context, std::vector<T> &made, std::function<void()> countChanged)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                     [&made, countChanged](const QModelIndex &parent, int first, int last) {
                         if (parent.isValid())
                             return;
                         std::vector<T> empty(std::size_t(last - first + 1));
                         made.insert(made.begin() + first, std::make_move_iterator(empty.begin()),
                                      std::make_move_iterator(empty.end()));
                         countChanged();
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context,
                     [&made, countChanged](const QModelIndex &parent, int first, int last) {
                         if (parent.isValid())
                             return;
                         made.erase(made.begin() + first, made.begin() + last + 1);
                         countChanged();
                     });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context,
                     [&made](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                         std::vector<T> block(std::make_move_iterator(made.begin() + first),
                                              std::make_move_iterator(made.begin() + last + 1));
                         made.erase(made.begin() + first, made.begin() + last + 1);
                         // `destination` is the row before which the block goes, counted before the move.
                         const int to = destination > last ? destination - int(block.size()) : destination;
                         made.insert(made.begin() + to, std::make_move_iterator(block.begin()),
                                      std::make_move_iterator(block.end()));
                     });
}

} // namespace peld
