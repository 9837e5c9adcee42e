#include "ui/reports/report_table.h"

#include "ui/common/theme.h"
#include "ui/reports/report_section_model.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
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
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawLines(painter, table_->gridMetrics(), option.rect,
                  table_->sectionModel()->text(index.row(), index.column()));
        painter->setPen(gridRule());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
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
        painter->setPen(gridRule());
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

private:
    ReportTable *table_;
};

ReportTable::ReportTable(QWidget *parent)
    : QTableView(parent), model_(new ReportSectionModel({}, false, this)), header_(new Header(this))
{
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
    setTextElideMode(Qt::ElideNone);
    setShowGrid(false);
    setFocusPolicy(Qt::StrongFocus);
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

ReportTable::~ReportTable() = default;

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

void ReportTable::relayout()
{
    if (!layoutDirty_ && width() == laidOutWidth_)
        return;
    layoutDirty_ = false;
    ++layoutCount_;
    const bool grid = look_ == Look::grid;
    setFrameShape(grid ? QFrame::NoFrame : QFrame::StyledPanel);
    viewport()->setAutoFillBackground(!grid);
    header_->viewport()->setAutoFillBackground(!grid);
    setHorizontalScrollBarPolicy(grid ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    header_->setStretchLastSection(!grid);
    if (grid)
        layoutGrid();
    else
        layoutPlain();
    laidOutWidth_ = width();
    takeHeight();
    viewport()->update();
    header_->viewport()->update();
}

void ReportTable::layoutPlain()
{
    header_->setMinimumHeight(0);
    header_->setMaximumHeight(QWIDGETSIZE_MAX);
    const QFont base = font();
    QFont overdue = base;
    overdue.setWeight(QFont::DemiBold);
    QFont bold = base;
    bold.setBold(true);
    const CellTextMetrics text(base), overdueText(overdue), heading(bold);
    const QStyle *s = style();
    // What the style puts round a cell's text and a heading's.
    const int cellMargin = 2 * (s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int headingMargin = 2 * s->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_) + 8;

    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    std::vector<qreal> widths(std::size_t(columns), 0);
    std::vector<int> lines(std::size_t(rows), 1);
    for (int c = 0; c < columns; ++c)
        widths[std::size_t(c)] = heading.width(model_->section().columns.at(c)) + headingMargin - cellMargin;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString &cell = model_->text(r, c);
            const CellTextMetrics &m = model_->isOverdue(r, c) ? overdueText : text;
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], m.width(cell));
            lines[std::size_t(r)] = std::max(lines[std::size_t(r)], int(cell.count(QLatin1Char('\n'))) + 1);
        }
    }
    plainContentWidth_ = 0;
    for (int c = 0; c < columns; ++c) {
        const int w = int(std::ceil(widths[std::size_t(c)])) + cellMargin;
        header_->resizeSection(c, w);
        plainContentWidth_ += w;
    }
    // A row of one line as the style sizes it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int oneLine = s->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    std::vector<int> heights(std::size_t(rows), 0);
    for (int r = 0; r < rows; ++r)
        heights[std::size_t(r)] = oneLine + int(std::ceil(text.lineSpacing() * (lines[std::size_t(r)] - 1)));
    setRowHeights(heights);
}

void ReportTable::layoutGrid()
{
    const ReportSection &section = model_->section();
    const int columns = model_->columnCount();
    const int rows = model_->rowCount();
    const bool weighted = section.flex && section.flex->size() == columns;
    int weightSum = 0;
    for (int c = 0; c < columns; ++c)
        weightSum += weighted ? std::max(1, section.flex->at(c)) : 1;
    const int available = availableWidth();
    std::vector<int> widths(std::size_t(columns), 0);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        const int weight = weighted ? std::max(1, section.flex->at(c)) : 1;
        widths[std::size_t(c)] = c + 1 == columns ? available - used : available * weight / std::max(1, weightSum);
        used += widths[std::size_t(c)];
        header_->resizeSection(c, std::max(1, widths[std::size_t(c)]));
    }
    const auto textWidth = [&](int c) { return qreal(widths[std::size_t(c)] - 2 * gridPadding); };

    qsizetype headerLines = 1;
    for (int c = 0; c < columns; ++c)
        headerLines = std::max(headerLines, gridHeader_->lineCount(section.columns.at(c), textWidth(c)));
    header_->setFixedHeight(gridHeight(headerLines, *gridHeader_, 2));

    std::vector<int> heights(std::size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        qsizetype lines = 1;
        for (int c = 0; c < columns; ++c)
            lines = std::max(lines, gridText_->lineCount(model_->text(r, c), textWidth(c)));
        heights[std::size_t(r)] = gridHeight(lines, *gridText_, 1);
    }
    setRowHeights(heights);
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
    if (look_ == Look::plain && plainContentWidth_ > availableWidth())
        height += horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height);
}

void ReportTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (width() == laidOutWidth_)
        return;
    if (layoutDirty_ || look_ == Look::grid) {
        // The grid's rows wrap to the new width.
        layoutDirty_ = true;
        relayout();
        return;
    }
    // The plain columns keep their widths; only the sideways scroll bar may come or go.
    laidOutWidth_ = width();
    takeHeight();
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
    // The page scrolls, not the table: bring the cell into the page's view.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *page = qobject_cast<QScrollArea *>(w);
        if (!page || !page->widget() || !page->widget()->isAncestorOf(this))
            continue;
        const QRect cell = visualRect(index);
        if (cell.isValid()) {
            const QPoint centre = viewport()->mapTo(page->widget(), cell.center());
            page->ensureVisible(centre.x(), centre.y(), cell.width() / 2, cell.height() / 2 + 4);
        }
        break;
    }
}

} // namespace peld
