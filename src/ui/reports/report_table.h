#pragma once

#include "reports/report_data.h"
#include "ui/reports/cell_text_metrics.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <memory>
#include <vector>

namespace peld {

class ReportSectionModel;

// One report section in the preview, as tall as all its rows: the page around it scrolls,
// and only the rows in view are drawn. Two looks:
// - plain: bold headings and one line per row, columns as wide as their texts, scrolling
//   sideways when wider than the card; a column grows up to plainColumnWidth for its
//   texts, a longer text ends in "..." with its whole text in the tooltip;
// - grid: across the full width, columns in proportion to the section's weights, texts
//   wrapped 8 px inside their cells and aligned to the top, a shaded header row, rules
//   above, below and between rows and none between columns.
// Cells can be selected; Copy puts the selected cells on the clipboard, a tab between
// cells and a line per row.
class ReportTable final : public QTableView {
    Q_OBJECT

public:
    enum class Look { plain, grid };

    static constexpr int gridPadding = 8;
    static constexpr int gridTextPixels = 13;
    // The widest a plain column grows for its texts.
    static constexpr int plainColumnWidth = 320;

    // What a layout reads besides the rows: the fonts and the style's spacing, taken on the
    // interface thread so that a layout can be worked out on any thread.
    struct Style {
        QFont plain; // plain cells (overdue ones semi-bold, headings bold)
        QFont grid;  // grid cells (headings bold)
        int cellMargin = 0;
        int headingMargin = 0;
        int plainRowHeight = 0; // one line
        int plainFrame = 0;     // the plain table's frame, on each side

        friend bool operator==(const Style &, const Style &) = default;
    };

    // The columns' widths and the rows' heights of one section in one look; a grid's also
    // hold for one width only.
    struct Layout {
        Look look = Look::plain;
        Style style;
        int width = 0;
        std::vector<int> columns;
        std::vector<int> rows;
        int header = 0;       // the grid's header row
        int contentWidth = 0; // the columns together
        int stretch = 0;      // what the plain table's last column was widened by to fill the width
    };

    // Works out the layout of `section` at `width`; any thread.
    static Layout layoutFor(const ReportSection &section, bool markOverdue, Look look, int width, const Style &style);

    explicit ReportTable(QWidget *parent = nullptr);
    ~ReportTable() override;

    ReportSectionModel *sectionModel() const { return model_; }
    Look look() const { return look_; }
    // Takes effect at the next relayout().
    void setLook(Look look);

    // The style this table lays out with.
    Style layoutStyle() const;

    // Works out the column widths and row heights for the model's rows at the current
    // width, and takes the height that shows them all; nothing when neither the rows, the
    // columns, the look nor the width changed since the last time. `prepared`, when it was
    // made for these rows in this look, style and width, is taken as it is.
    void relayout(const Layout *prepared = nullptr);
    // Takes `width` and lays the rows out once, at that width (with `prepared` when it
    // fits): the resize itself lays nothing out first.
    void relayoutAt(int width, const Layout *prepared);
    // How many times the layout was worked out (tests).
    int layoutCount() const { return layoutCount_; }

    // The text metrics of the grid's cells and header, and of the plain cells (tests).
    const CellTextMetrics &gridMetrics() const { return *gridText_; }
    const CellTextMetrics &gridHeaderMetrics() const { return *gridHeader_; }

    // The selected cells as Copy gives them.
    QString selectedText() const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The sideways scroll bar of a plain table wider than the card. The page scrolls, not
    // the table, so the bar is kept in view while any of the table is: at the bottom of
    // the page's view, or under the last row once that is in view. Null until needed.
    QScrollBar *sidewaysBar() const { return sideways_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Delegate;
    class Header;

    bool fits(const Layout &layout) const;
    void apply(const Layout &layout);
    void setRowHeights(const std::vector<int> &heights);
    void takeHeight();
    int availableWidth() const;
    void updateFonts();
    QScrollArea *page() const;
    void placeSidewaysLater();
    void placeSideways();

    ReportSectionModel *model_;
    Header *header_;
    Look look_ = Look::plain;
    int laidOutWidth_ = -1;
    bool layoutDirty_ = true;
    bool resizingToLayOut_ = false;
    int layoutCount_ = 0;
    int contentWidth_ = 0; // the columns' widths together
    int stretch_ = 0;      // of the plain look's last column, as Layout::stretch
    std::unique_ptr<CellTextMetrics> gridText_;
    std::unique_ptr<CellTextMetrics> gridHeader_;
    QPointer<QScrollBar> sideways_;
    // The page whose view the bar is kept in, and the two parts of it that move the bar.
    // Held as plain objects: their events still come while the page is being destroyed,
    // when it is no longer a QScrollArea.
    QPointer<QObject> followedPage_;
    QPointer<QObject> followedViewport_;
    QPointer<QObject> followedContent_;
    bool placing_ = false;
    // The cell the keys were on when the table lost the keyboard, taken up again on return.
    QPersistentModelIndex leftAt_;
};

} // namespace peld
