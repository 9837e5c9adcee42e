#include "ui/reports/report_preview.h"

#include "ui/common/keyboard_focus.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"
#include "ui/reports/report_section_model.h"
#include "ui/reports/report_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace peld {

namespace {

constexpr int outerMargin = 16;
constexpr int cardPadding = 16;
constexpr int headingGap = 8;
constexpr int sectionGap = 20;

QLabel *textLabel(QWidget *parent, int pixelSize, bool bold = false, bool italic = false)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keepAlignment(label);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    return label;
}

// Report texts hold record text (a vehicle's name in a heading): a long word wraps.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (wrappedText(label) != text)
        setWrappingText(label, text);
}

int maxCardWidth(const ReportData &report) { return report.landscape ? 1800 : 1000; }

} // namespace

// One section: its heading, its empty text or its table.
struct ReportPreview::Block {
    QWidget *widget = nullptr;
    QLabel *heading = nullptr;
    QLabel *empty = nullptr;
    ReportTable *table = nullptr;
};

ReportPreview::ReportPreview(QWidget *parent)
    // Every part is made inside the preview: a part made without a parent is a window of its own
    // until a layout takes it, and a screen reader drops the keyboard moves of whatever sits under
    // a window it did not see open.
    : QScrollArea(parent), content_(new QWidget(this)), card_(new QFrame(content_)), title_(textLabel(card_, 22)),
      subtitle_(textLabel(card_, 12)), sections_(new QVBoxLayout), notes_(new QVBoxLayout),
      generated_(textLabel(card_, 12)), styleProbe_(new ReportTable(this))
{
    styleProbe_->hide();
    setObjectName(QStringLiteral("reportPreview"));
    tabStopOnlyWhenBare(this);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QWidget *content = content_;
    content->setObjectName(QStringLiteral("reportPreviewContent"));
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    outer->setSpacing(Spacing::gap::none);
    card_->setObjectName(QStringLiteral("reportCard"));
    setRole(card_, "card");
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card_->setMaximumWidth(maxCardWidth(report_));
    // Full width up to the card's maximum, then centred, by stretches; at the top, with the
    // room below it. Not by alignment: a layout cuts an aligned item at half a million
    // pixels, and a long report is taller.
    auto *centring = new QHBoxLayout;
    packTight(centring);
    centring->addStretch(0);
    centring->addWidget(card_, 1);
    centring->addStretch(0);
    outer->addLayout(centring);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(Spacing::gap::none);
    title_->setObjectName(QStringLiteral("reportTitle"));
    column->addWidget(title_);
    column->addSpacing(Spacing::gap::compact);
    setRole(subtitle_, "secondary");
    column->addWidget(subtitle_);
    column->addSpacing(Spacing::gap::section);
    packTight(sections_);
    column->addLayout(sections_);
    noMargins(notes_);
    notes_->setSpacing(Spacing::gap::compact);
    column->addLayout(notes_);
    column->addSpacing(Spacing::gap::normal);
    setRole(generated_, "secondary");
    column->addWidget(generated_);
    setWidget(content);

    paintNew_.setSingleShot(true);
    paintNew_.setInterval(0);
    connect(&paintNew_, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::innerWidth(int viewportWidth, const ReportData &report)
{
    return std::min(viewportWidth - 2 * outerMargin, maxCardWidth(report)) - 2 * cardPadding;
}

int ReportPreview::cardInnerWidth() const { return innerWidth(viewport()->width(), report_); }

ReportPreview::LayoutRequest ReportPreview::layoutRequest() const
{
    LayoutRequest request;
    const QScrollBar *bar = verticalScrollBar();
    request.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    request.viewportWidth = viewport()->width() + (bar->isVisible() ? request.scrollBarWidth : 0);
    request.viewportHeight = viewport()->height();
    request.style = styleProbe_->layoutStyle();
    return request;
}

ReportPreview::Prepared ReportPreview::prepare(const ReportData &report, const LayoutRequest &request)
{
    const auto layOut = [&](int viewportWidth) {
        Prepared p;
        p.width = innerWidth(viewportWidth, report);
        p.wide = p.width >= gridMinimumWidth;
        for (const ReportSection &section : report.sections) {
            if (section.rows.isEmpty()) {
                p.tables.emplace_back();
                continue;
            }
            const auto look = section.grid && p.wide ? ReportTable::Look::grid : ReportTable::Look::plain;
            p.tables.push_back(ReportTable::layoutFor(section, !section.grid, look, p.width, request.style));
        }
        return p;
    };
    // A report taller than the page brings the scroll bar, which narrows the card.
    Prepared withBar = layOut(request.viewportWidth - request.scrollBarWidth);
    qint64 height = 0;
    for (const auto &table : withBar.tables)
        if (table)
            for (int row : table->rows)
                height += row;
    if (height > request.viewportHeight || request.scrollBarWidth <= 0)
        return withBar;
    return layOut(request.viewportWidth);
}

std::vector<ReportTable *> ReportPreview::tables() const
{
    std::vector<ReportTable *> out;
    for (const Block &block : blocks_)
        out.push_back(block.table);
    return out;
}

void ReportPreview::setReport(const ReportData &report, const Prepared *prepared)
{
    // Painting a new report is about as much work again as placing it: it comes on the
    // next turn of the event loop, so that the window answers keys and the mouse between
    // the two. Until then the page shows what it showed.
    if (isVisible() && updatesEnabled()) {
        setUpdatesEnabled(false);
        paintNew_.start();
    }
    const bool sameNotes = report.notes == report_.notes && notes_->count() == report.notes.size();
    report_ = report;
    card_->setMaximumWidth(maxCardWidth(report_));
    if (prepared && prepared->tables.size() != std::size_t(report_.sections.size()))
        prepared = nullptr;
    // Laid out ahead: at the width the card will have once the page has settled.
    const int width = prepared ? prepared->width : cardInnerWidth();
    wide_ = prepared ? prepared->wide : width >= gridMinimumWidth;
    setTextIfChanged(title_, report_.title);
    setTextIfChanged(subtitle_, report_.subtitle);
    setTextIfChanged(generated_, report_.generated);

    const auto count = std::size_t(report_.sections.size());
    while (blocks_.size() > count) {
        delete blocks_.back().widget;
        blocks_.pop_back();
    }
    while (blocks_.size() < count) {
        Block block;
        block.widget = new QWidget(card_);
        auto *layout = new QVBoxLayout(block.widget);
        layout->setContentsMargins(0, 0, 0, sectionGap);
        layout->setSpacing(Spacing::gap::none);
        block.heading = textLabel(block.widget, 15, true);
        block.heading->setContentsMargins(0, 0, 0, headingGap);
        block.empty = textLabel(block.widget, 14);
        block.table = new ReportTable(block.widget);
        layout->addWidget(block.heading);
        layout->addWidget(block.empty);
        layout->addWidget(block.table);
        sections_->addWidget(block.widget);
        blocks_.push_back(block);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<ReportTable::Layout> *ahead = prepared ? &prepared->tables[i] : nullptr;
        showSection(blocks_[i], report_.sections.at(qsizetype(i)), ahead && *ahead ? &**ahead : nullptr, width);
    }

    // A report without a table is one Tab stop, the page, which then says what it holds:
    // each section's empty text after its heading (the vehicle it is about).
    QStringList emptyTexts;
    bool anyRows = false;
    for (const ReportSection &section : std::as_const(report_.sections)) {
        anyRows = anyRows || !section.rows.isEmpty();
        if (!section.rows.isEmpty() || section.emptyText.isEmpty())
            continue;
        const QString heading = section.heading.value_or(QString()).simplified();
        emptyTexts.append(heading.isEmpty() ? section.emptyText : heading + QStringLiteral(": ") + section.emptyText);
    }
    setAccessibleName(anyRows ? QString() : QStringList{report_.title, emptyTexts.join(u' ')}.join(QStringLiteral(": ")));

    if (!sameNotes) {
        while (QLayoutItem *item = notes_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &note : report_.notes) {
            QLabel *label = textLabel(card_, 12, false, true);
            setWrappingText(label, note);
            setRole(label, "secondary");
            notes_->addWidget(label);
        }
    }
}

void ReportPreview::showSection(Block &block, const ReportSection &section, const ReportTable::Layout *prepared,
                                int width)
{
    block.heading->setVisible(section.heading.has_value());
    setTextIfChanged(block.heading, section.heading.value_or(QString()));
    block.empty->setVisible(section.rows.isEmpty());
    setTextIfChanged(block.empty, section.emptyText);
    block.table->setVisible(!section.rows.isEmpty());
    block.table->setAccessibleName(section.heading.value_or(report_.title));
    // A grid section on a narrow card is the plain table, without the overdue colouring.
    block.table->sectionModel()->setSection(section, !section.grid);
    block.table->setLook(section.grid && wide_ ? ReportTable::Look::grid : ReportTable::Look::plain);
    // Laid out at the width the card gives it, not at whatever it had before it was placed
    // (and only once: a new table is not laid out first at its old width).
    block.table->relayoutAt(width, prepared);
}

void ReportPreview::applyLooks()
{
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const ReportSection &section = report_.sections.at(qsizetype(i));
        const auto look = section.grid && wide_ ? ReportTable::Look::grid : ReportTable::Look::plain;
        if (blocks_[i].table->look() != look) {
            blocks_[i].table->setLook(look);
            // At the width the card gives it now: the page has not placed it there yet.
            blocks_[i].table->relayoutAt(cardInnerWidth(), nullptr);
        }
    }
}

void ReportPreview::followWidth()
{
    const bool wide = cardInnerWidth() >= gridMinimumWidth;
    if (wide != wide_) {
        wide_ = wide;
        applyLooks();
    }
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    followWidth();
}

bool ReportPreview::viewportEvent(QEvent *event)
{
    // The viewport also narrows when the scroll bar comes.
    if (event->type() == QEvent::Resize)
        followWidth();
    return QScrollArea::viewportEvent(event);
}

} // namespace peld
