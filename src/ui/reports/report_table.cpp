#include "ui/reports/report_table.h"

#include "reports/column_widths.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/reports/report_section_model.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <numeric>
#include <cmath>

namespace peld {

namespace {

// The card the table sits on shows through the grid; shade and rules go over it, so both
// show in the light and the dark theme.
QColor gridShade()
{
    QColor shade = Theme::current().onSurface;
    shade.setAlpha(22);
    return shade;
}

QColor gridRule()
{
    QColor rule = Theme::current().outline;
    rule.setAlpha(140);
    return rule;
}

void drawLines(QPainter *painter, const CellTextMetrics &metrics, const QRect &cell, const QString &text)
{
    const int pad = ReportTable::gridPadding;
    const qreal x = cell.left() + pad;
    qreal y = cell.top() + pad + metrics.ascent();
    painter->setFont(metrics.font());
    for (const QStringView line : metrics.lines(text, cell.width() - 2 * pad)) {
        if (!line.isEmpty())
            painter->drawText(QPointF(x, y), line.toString());
        y += metrics.lineSpacing();
    }
}

// The width of the widest word of `text`.
qreal longestWord(const QString &text, const CellTextMetrics &metrics)
{
    qreal widest = 0;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text.at(at) != u' ' && text.at(at) != u'\n')
            continue;
        if (at > start)
            widest = std::max(widest, metrics.width(QStringView(text).mid(start, at - start)));
        start = at + 1;
    }
    return widest;
}

// The height of `lines` lines of text in a grid cell, with its padding and the rule under it.
int gridHeight(qsizetype lines, const CellTextMetrics &metrics, int rules)
{
    return int(std::ceil(qreal(lines) * metrics.lineSpacing())) + 2 * ReportTable::gridPadding + rules;
}

} // namespace

// Plain cells as the style draws them; grid cells wrapped as the layout broke them, with
// the rule under the row.
class ReportTable::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(ReportTable *table) : QStyledItemDelegate(table), table_(table) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (table_->look() == Look::plain) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawLines(painter, table_->gridMetrics(), option.rect,
                  table_->sectionModel()->text(index.row(), index.column()));
        // The rule under the row: a filled pixel row draws faster than a translucent line.
        const QRect &r = option.rect;
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), gridRule());
        // The keyboard's cell, as the style marks it in a plain table.
        if ((option.state & QStyle::State_HasFocus) && table_->hasFocus())
            drawFocusRing(*painter, r, 2);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // A cut cell shows its whole text.
        const QString text = table_->sectionModel()->text(index.row(), index.column());
        const bool cut = table_->look() == Look::plain &&
                         option.fontMetrics.horizontalAdvance(text) > option.rect.width() - table_->layoutStyle().cellMargin;
        if (cut)
            QToolTip::showText(event->globalPos(), plainToolTip(text), view->viewport(), option.rect);
        else
            QToolTip::hideText();
        return true;
    }

private:
    ReportTable *table_;
};

// The column headings: the style's in the plain look; in the grid look shaded, bold,
// wrapped, between the rule above the table and the one under the header.
class ReportTable::Header final : public QHeaderView {
public:
    explicit Header(ReportTable *table) : QHeaderView(Qt::Horizontal, table), table_(table) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (table_->look() == Look::plain) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        painter->save();
        painter->fillRect(rect, gridShade());
        painter->setPen(palette().color(QPalette::WindowText));
        drawLines(painter, table_->gridHeaderMetrics(), rect.adjusted(0, 1, 0, 0),
                  model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), gridRule());
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), gridRule());
        painter->restore();
    }

private:
    ReportTable *table_;
};

ReportTable::ReportTable(QWidget *parent)
    : QTableView(parent), model_(new ReportSectionModel({}, false, this)), header_(new Header(this))
{
    setObjectName(QStringLiteral("reportTable"));
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(new Delegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    header_->setSectionResizeMode(QHeaderView::Fixed);
    header_->setMinimumSectionSize(1);
    header_->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(false);
    setFocusPolicy(Qt::StrongFocus);
    // Tab and Shift+Tab leave the table; the arrows move between its cells.
    setTabKeyNavigation(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    updateFonts();
    // Any change of the rows or columns needs a new layout; nothing else does.
    const auto changed = [this] { layoutDirty_ = true; };
    connect(model_, &QAbstractItemModel::modelReset, this, changed);
    connect(model_, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model_, &QAbstractItemModel::columnsInserted, this, changed);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(model_, &QAbstractItemModel::dataChanged, this, changed);
}

ReportTable::~ReportTable() { delete sideways_; }

void ReportTable::setLook(Look look)
{
    if (look != look_)
        layoutDirty_ = true;
    look_ = look;
}

void ReportTable::updateFonts()
{
    QFont cell = font();
    cell.setPixelSize(gridTextPixels);
    QFont heading = cell;
    heading.setBold(true);
    gridText_ = std::make_unique<CellTextMetrics>(cell);
    gridHeader_ = std::make_unique<CellTextMetrics>(heading);
}

void ReportTable::focusInEvent(QFocusEvent *event)
{
    if (!currentIndex().isValid() && leftAt_.isValid())
        selectionModel()->setCurrentIndex(leftAt_, QItemSelectionModel::NoUpdate);
    QTableView::focusInEvent(event);
    // The cell is told as current while the keyboard comes in, before the table itself is
    // told to have it: a screen reader would then say the table and not the cell. It is
    // told again once the table's own news is out.
    QTimer::singleShot(0, this, [table = QPointer<ReportTable>(this)] {
        if (!table || !table->hasFocus() || !table->currentIndex().isValid() || !QAccessible::isActive())
            return;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(table.data());
        QAccessibleTableInterface *cells = face ? face->tableInterface() : nullptr;
        QAccessibleInterface *cell =
            cells ? cells->cellAt(table->currentIndex().row(), table->currentIndex().column()) : nullptr;
        if (!cell)
            return;
        QAccessibleEvent told(table.data(), QAccessible::Focus);
        told.setChild(face->indexOfChild(cell));
        QAccessible::updateAccessibility(&told);
    });
}

void ReportTable::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // A screen reader takes the current cell for the one with the keyboard: once the keyboard
    // is elsewhere (a menu of the table's own aside), no cell is current.
    if (event->reason() != Qt::PopupFocusReason && currentIndex().isValid()) {
        leftAt_ = currentIndex();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

bool ReportTable::event(QEvent *event)
{
    const bool handled = QTableView::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateFonts();
        layoutDirty_ = true;
        relayout();
    }
    return handled;
}

int ReportTable::availableWidth() const { return std::max(0, width() - 2 * frameWidth()); }

ReportTable::Style ReportTable::layoutStyle() const
{
    Style s;
    s.plain = font();
    s.grid = gridText_->font();
    const QStyle *st = style();
    // What the style puts round a cell's text and a heading's, and a row of one line.
    s.cellMargin = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    s.headingMargin = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_) + 8;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    s.plainRowHeight = st->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.frameShape = QFrame::StyledPanel;
    s.plainFrame = st->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    return s;
}

ReportTable::Layout ReportTable::layoutFor(const ReportSection &section, bool markOverdue, Look look, int width,
                                           const Style &style)
{
    Layout out;
    out.look = look;
    out.style = style;
    out.width = width;
    const int columns = int(section.columns.size());
    const int rows = int(section.rows.size());
    const auto cell = [&](int r, int c) -> const QString & { return section.rows.at(r).at(c); };
    out.rows.assign(std::size_t(rows), 0);

    if (look == Look::plain) {
        QFont overdue = style.plain;
        overdue.setWeight(QFont::DemiBold);
        QFont bold = style.plain;
        bold.setBold(true);
        const CellTextMetrics text(style.plain), overdueText(overdue), heading(bold);
        std::vector<qreal> widths(std::size_t(columns), 0);
        for (int c = 0; c < columns; ++c)
            widths[std::size_t(c)] = heading.width(section.columns.at(c)) + style.headingMargin - style.cellMargin;
        for (int r = 0; r < rows; ++r) {
            int lines = 1;
            for (int c = 0; c < columns; ++c) {
                const QString &t = cell(r, c);
                const bool late = markOverdue && t.startsWith(QStringLiteral("Overdue"));
                widths[std::size_t(c)] = std::max(widths[std::size_t(c)], (late ? overdueText : text).width(t));
                lines = std::max(lines, int(t.count(QLatin1Char('\n'))) + 1);
            }
            out.rows[std::size_t(r)] = style.plainRowHeight + int(std::ceil(text.lineSpacing() * (lines - 1)));
        }
        for (int c = 0; c < columns; ++c) {
            // A long text ends in "..." (its whole text in the tooltip) rather than make
            // its column as wide as itself; a heading is never cut.
            const int widest = std::max(plainColumnWidth, int(std::ceil(heading.width(section.columns.at(c)))) +
                                                              style.headingMargin);
            out.columns.push_back(std::min(int(std::ceil(widths[std::size_t(c)])) + style.cellMargin, widest));
            out.contentWidth += out.columns.back();
        }
        // The last column stretches to the table's width, inside its frame.
        const int inside = width - 2 * style.plainFrame;
        if (columns > 0 && out.contentWidth < inside) {
            out.stretch = inside - out.contentWidth;
            out.columns.back() += out.stretch;
            out.contentWidth = inside;
        }
        return out;
    }

    // The grid: the width shared by the weights, no column narrower than its longest word
    // while the width allows (a word is broken only when it alone is too wide).
    QFont bold = style.grid;
    bold.setBold(true);
    const CellTextMetrics text(style.grid), heading(bold);
    std::vector<double> weights;
    if (section.flex && section.flex->size() == columns)
        for (const int w : *section.flex)
            weights.push_back(std::max(1, w));
    std::vector<double> least(std::size_t(columns), 0.0);
    const auto widen = [&](const QStringList &cells, const CellTextMetrics &metrics) {
        for (int c = 0; c < columns && c < cells.size(); ++c)
            least[std::size_t(c)] = std::max(least[std::size_t(c)], longestWord(cells.at(c), metrics));
    };
    widen(section.columns, heading);
    for (const QStringList &row : section.rows)
        widen(row, text);
    // A column kept on one line (a registration) takes its longest cell whole, while every
    // column's least still fits the width.
    std::vector<double> whole = least;
    for (const int c : section.unbroken)
        if (c >= 0 && c < columns)
            for (const QStringList &row : section.rows)
                whole[std::size_t(c)] = std::max(whole[std::size_t(c)], text.width(row.value(c)));
    const auto padded = [](std::vector<double> widths) {
        for (double &w : widths)
            w = std::ceil(w) + 2 * gridPadding + 1; // a pixel for the kerning the sums leave out
        return widths;
    };
    least = padded(least);
    if (const std::vector<double> kept = padded(whole); std::accumulate(kept.begin(), kept.end(), 0.0) <= width)
        least = kept;
    int used = 0;
    const std::vector<double> shares = columnWidths(weights, least, width);
    for (int c = 0; c < columns; ++c) {
        const int w = c + 1 == columns ? width - used : int(std::floor(shares[std::size_t(c)]));
        out.columns.push_back(std::max(1, w));
        used += w;
    }
    out.contentWidth = width;
    const auto textWidth = [&](int c) { return qreal(out.columns[std::size_t(c)] - 2 * gridPadding); };
    qsizetype headerLines = 1;
    for (int c = 0; c < columns; ++c)
        headerLines = std::max(headerLines, heading.lineCount(section.columns.at(c), textWidth(c)));
    out.header = gridHeight(headerLines, heading, 2);
    for (int r = 0; r < rows; ++r) {
        qsizetype lines = 1;
        for (int c = 0; c < columns; ++c)
            lines = std::max(lines, text.lineCount(cell(r, c), textWidth(c)));
        out.rows[std::size_t(r)] = gridHeight(lines, text, 1);
    }
    return out;
}

bool ReportTable::fits(const Layout &layout) const
{
    return layout.look == look_ && layout.columns.size() == std::size_t(model_->columnCount()) &&
           layout.rows.size() == std::size_t(model_->rowCount()) &&
           (look_ == Look::plain || layout.width == availableWidth()) && layout.style == layoutStyle();
}

void ReportTable::relayout(const Layout *prepared)
{
    if (!layoutDirty_ && width() == laidOutWidth_)
        return;
    layoutDirty_ = false;
    ++layoutCount_;
    const bool grid = look_ == Look::grid;
    setFrameShape(grid ? QFrame::NoFrame : QFrame::StyledPanel);
    viewport()->setAutoFillBackground(!grid);
    header_->viewport()->setAutoFillBackground(!grid);
    // Its own bar would sit under the last row, out of view: placeSideways shows one.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header_->setStretchLastSection(!grid);
    if (prepared && fits(*prepared))
        apply(*prepared);
    else
        apply(layoutFor(model_->section(), model_->marksOverdue(), look_, look_ == Look::grid ? availableWidth() : width(),
                        layoutStyle()));
    laidOutWidth_ = width();
    takeHeight();
    viewport()->update();
    header_->viewport()->update();
}

void ReportTable::apply(const Layout &layout)
{
    for (std::size_t c = 0; c < layout.columns.size(); ++c)
        header_->resizeSection(int(c), layout.columns[c]);
    if (layout.look == Look::grid) {
        header_->setFixedHeight(layout.header);
    } else {
        header_->setMinimumHeight(0);
        header_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    contentWidth_ = layout.contentWidth;
    stretch_ = layout.stretch;
    setRowHeights(layout.rows);
}

void ReportTable::setRowHeights(const std::vector<int> &heights)
{
    QHeaderView *rows = verticalHeader();
    // Quietly, row by row: with updates on, every resize would place every row again.
    const QSignalBlocker quiet(rows);
    rows->setUpdatesEnabled(false);
    const bool uniform = std::adjacent_find(heights.begin(), heights.end(), std::not_equal_to<>()) == heights.end();
    if (uniform && !heights.empty())
        rows->setDefaultSectionSize(heights.front());
    else
        for (std::size_t r = 0; r < heights.size(); ++r)
            rows->resizeSection(int(r), heights[r]);
    rows->setUpdatesEnabled(true);
    updateGeometries();
}

void ReportTable::takeHeight()
{
    int height = verticalHeader()->length() + 2 * frameWidth();
    if (!header_->isHidden())
        height += look_ == Look::grid ? header_->maximumHeight() : header_->sizeHint().height();
    if (look_ == Look::plain && contentWidth_ > availableWidth())
        height += horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height);
    placeSidewaysLater();
}

void ReportTable::relayoutAt(int width, const Layout *prepared)
{
    if (width > 0 && this->width() != width) {
        resizingToLayOut_ = true;
        resize(width, height());
        resizingToLayOut_ = false;
    }
    relayout(prepared);
}

void ReportTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (width() == laidOutWidth_ || resizingToLayOut_)
        return;
    if (layoutDirty_ || look_ == Look::grid) {
        // The grid's rows wrap to the new width.
        layoutDirty_ = true;
        relayout();
        return;
    }
    // The plain columns keep their widths, but for the last one, which still fills the width
    // where the others leave room; the sideways scroll bar may come or go.
    const int last = header_->count() - 1;
    if (last >= 0) {
        const int natural = contentWidth_ - stretch_;
        const int stretch = std::max(0, width() - 2 * layoutStyle().plainFrame - natural);
        if (stretch != stretch_) {
            header_->resizeSection(last, header_->sectionSize(last) - stretch_ + stretch);
            contentWidth_ = natural + stretch;
            stretch_ = stretch;
        }
    }
    laidOutWidth_ = width();
    takeHeight();
}

void ReportTable::moveEvent(QMoveEvent *event)
{
    QTableView::moveEvent(event);
    placeSidewaysLater();
}

void ReportTable::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    placeSidewaysLater();
}

void ReportTable::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    if (sideways_)
        sideways_->hide();
}

bool ReportTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched && (watched == followedViewport_ || watched == followedContent_) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeSidewaysLater();
    return QTableView::eventFilter(watched, event);
}

QScrollArea *ReportTable::page() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(this))
            return area;
    return nullptr;
}

void ReportTable::placeSidewaysLater()
{
    if (placing_)
        return;
    placing_ = true;
    // Once the page has placed its parts.
    QTimer::singleShot(0, this, [this] {
        placing_ = false;
        placeSideways();
    });
}

void ReportTable::placeSideways()
{
    QScrollBar *own = horizontalScrollBar();
    QScrollArea *area = page();
    const bool needed = look_ == Look::plain && isVisible() && area && own->maximum() > own->minimum();
    if (!needed) {
        if (sideways_)
            sideways_->hide();
        return;
    }
    if (area != followedPage_) {
        delete sideways_;
        followedPage_ = area;
        followedViewport_ = area->viewport();
        followedContent_ = area->widget();
        area->viewport()->installEventFilter(this);
        if (area->widget())
            area->widget()->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportTable::placeSideways);
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ReportTable::placeSidewaysLater);
    }
    if (!sideways_) {
        sideways_ = new QScrollBar(Qt::Horizontal, area->viewport());
        sideways_->setObjectName(QStringLiteral("reportTableSideways"));
        sideways_->setAccessibleName(tr("Scroll %1 sideways").arg(accessibleName()));
        connect(own, &QScrollBar::rangeChanged, sideways_, &QScrollBar::setRange);
        connect(own, &QScrollBar::valueChanged, sideways_, &QScrollBar::setValue);
        connect(sideways_, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    }
    sideways_->setRange(own->minimum(), own->maximum());
    sideways_->setPageStep(own->pageStep());
    sideways_->setSingleStep(own->singleStep());
    sideways_->setValue(own->value());
    const int frame = frameWidth();
    const QRect table(mapTo(area->viewport(), QPoint(frame, frame)), size() - QSize(2 * frame, 2 * frame));
    const QRect shown = table.intersected(area->viewport()->rect());
    const int barHeight = sideways_->sizeHint().height();
    // Not over the headings: while only they show, the bar waits.
    if (shown.height() < barHeight + header_->height()) {
        sideways_->hide();
        return;
    }
    sideways_->setGeometry(shown.left(), shown.bottom() + 1 - barHeight, shown.width(), barHeight);
    sideways_->show();
    sideways_->raise();
}

QString ReportTable::selectedText() const
{
    QModelIndexList cells = selectionModel()->selectedIndexes();
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString out;
    int row = -1;
    for (const QModelIndex &cell : cells) {
        if (row >= 0)
            out += cell.row() == row ? QLatin1Char('\t') : QLatin1Char('\n');
        row = cell.row();
        out += model_->text(cell.row(), cell.column());
    }
    return out;
}

void ReportTable::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ReportTable::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // The page scrolls, not the table.
    showInPage(this, index);
}

} // namespace peld
