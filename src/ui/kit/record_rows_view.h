#pragma once

#include "ui/kit/page_list_view.h"
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QFontMetrics;

namespace peld {

// What one row of a record list shows: an optional icon at its start, its first line and
// a secondary line under it (none when empty), and what its tooltip says away from its
// button (none when empty; a row cut short shows its whole text instead).
struct RowLook {
    QString icon;
    QString title;
    QString subtitle;
    QString toolTip = {};
    // PELD's own words at the end of the subtitle (figures after a record's text): when the
    // row is cut, the text before them gives way and they stay whole.
    QString subtitleEnd = {};

    friend bool operator==(const RowLook &, const RowLook &) = default;
};

// The subtitle as drawn in `width`: cut at its end, or before its kept end.
QString shownSubtitle(const RowLook &look, const QFontMetrics &metrics, int width);

// The row as a screen reader reads it: both lines.
QString spokenText(const RowLook &look);

// The records of a list that grows with the owner's history, inside a scrolling page (the
// service history, the fuel log, the documents): the view is as tall as all its rows and
// the page scrolls it, so only the rows in view are drawn; only a list longer than any
// page holds (tens of thousands of rows more than twenty years bring) is a box 640 high
// with a scroll bar of its own. Each row is drawn from its
// RowLook, made the first time the row is drawn and kept until the model changes that row:
// a delivery that adds one record makes one look. A row can end in a delete button
// ("Delete record", in the error colour) or a menu button ("More").
//
// Keys: the arrows, Home and End move between rows (the page follows), Tab and Shift+Tab
// leave the list, Enter opens the current row, Delete asks to delete it (and is not the
// page's own Delete; a row with a menu has Delete in it), the Menu key opens its menu.
//
//     auto *rows = new RecordRowsView(model, [model](int row) { return lookOf(model->at(row)); });
class RecordRowsView final : public PageListView {
    Q_OBJECT

public:
    enum class End { none, remove, menu };
    using Look = std::function<RowLook(int row)>;

    RecordRowsView(QAbstractItemModel *model, Look look, End end = End::remove, QWidget *parent = nullptr);

    // The row's look, made now when it is not yet.
    const RowLook &look(int row) const;
    // Every row's look, top first (tests).
    QList<RowLook> looks() const;
    // How many looks were made so far.
    int rowsMade() const { return made_; }
    // Makes every row's look again when next drawn (for what all rows show: the unit).
    void remakeAll();

    int rowHeight() const { return rowHeight_; }
    // The room above and below a row's lines (6 unless set).
    void setRowMargin(int margin);
    // The room before a row's icon (none unless set).
    void setRowInset(int inset);
    // How far the second line sits below its place under the first (1 unless set: as the
    // two labels of the page's record rows put it).
    void setSubtitleDrop(int drop);
    // Where the row's end button is, in the viewport.
    QRect endButtonRect(int row) const;
    End end() const { return end_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The delete button clicked, or Delete on the current row (of a list with a delete
    // button or a menu).
    void deleteRequested(int row);
    // The menu button clicked or the Menu key, with where the menu opens (global) and
    // whether it was asked for by keys.
    void menuRequested(int row, const QPoint &at, bool byKeys);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void rowClicked(int row, const QPoint &at) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void describeKeys();
    class Delegate;

    void measure();
    void takeHeight();
    void forget(int first, int last);
    void setHover(int row, bool onButton);

    Look lookOf_;
    End end_;
    mutable std::vector<std::optional<RowLook>> looks_;
    mutable int made_ = 0;
    int rowHeight_ = 0;
    int rowMargin_ = 6;
    int rowInset_ = 0;
    int subtitleDrop_ = 1;
    int hoverRow_ = -1;
    bool hoverButton_ = false;
    // Whether the last left press was on its row's end button.
    bool pressedButton_ = false;
};

} // namespace peld
