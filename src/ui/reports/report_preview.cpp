#include "ui/reports/report_preview.h"

#include "ui/common/theme.h"
#include "ui/reports/report_grid.h"
#include "ui/reports/report_section_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace peld {

namespace {

constexpr int outerMargin = 16;
constexpr int cardPadding = 16;

QLabel *textLabel(const QString &text, int pixelSize, bool bold = false, bool italic = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    return label;
}

int maxCardWidth(const ReportData &report) { return report.landscape ? 1800 : 1000; }

} // namespace

ReportPreview::ReportPreview(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rebuild();
}

int ReportPreview::cardInnerWidth() const
{
    const int available = viewport()->width() - 2 * outerMargin;
    return std::min(available, maxCardWidth(report_)) - 2 * cardPadding;
}

void ReportPreview::setReport(const ReportData &report)
{
    if (report == report_ && card_)
        return;
    report_ = report;
    rebuild();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if ((cardInnerWidth() >= gridMinimumWidth) != wide_)
        rebuild();
}

QWidget *ReportPreview::sectionTable(const ReportSection &section, bool markOverdue)
{
    auto *view = new QTableView;
    view->setModel(new ReportSectionModel(section, markOverdue, view));
    view->setAccessibleName(section.heading.value_or(report_.title));
    view->verticalHeader()->hide();
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->setFocusPolicy(Qt::TabFocus);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    view->resizeColumnsToContents();
    view->resizeRowsToContents();
    // Tall enough for every row: the page scrolls, the table only sideways.
    int height = view->horizontalHeader()->sizeHint().height() + 2 * view->frameWidth();
    for (int r = 0; r < view->model()->rowCount(); ++r)
        height += view->rowHeight(r);
    height += view->horizontalScrollBar()->sizeHint().height();
    view->setFixedHeight(height);
    return view;
}

void ReportPreview::rebuild()
{
    wide_ = cardInnerWidth() >= gridMinimumWidth;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reportPreviewContent"));
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    card_ = new QFrame;
    card_->setObjectName(QStringLiteral("reportCard"));
    setRole(card_, "card");
    card_->setMaximumWidth(maxCardWidth(report_));
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // Full width up to the card's maximum, then centred.
    outer->addStretch(0);
    outer->addWidget(card_, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(0);

    auto *title = textLabel(report_.title, 22);
    title->setObjectName(QStringLiteral("reportTitle"));
    column->addWidget(title);
    column->addSpacing(4);
    auto *filter = textLabel(report_.subtitle, 12);
    setRole(filter, "secondary");
    column->addWidget(filter);
    column->addSpacing(16);
    for (const ReportSection &section : report_.sections) {
        if (section.heading) {
            column->addWidget(textLabel(*section.heading, 15, true));
            column->addSpacing(8);
        }
        if (section.rows.isEmpty())
            column->addWidget(textLabel(section.emptyText, 14));
        else if (section.grid && wide_)
            column->addWidget(new ReportGrid(section));
        else
            column->addWidget(sectionTable(section, !section.grid));
        column->addSpacing(20);
    }
    for (const QString &note : report_.notes) {
        auto *label = textLabel(note, 12, false, true);
        setRole(label, "secondary");
        column->addWidget(label);
        column->addSpacing(4);
    }
    column->addSpacing(8);
    auto *generated = textLabel(report_.generated, 12);
    setRole(generated, "secondary");
    column->addWidget(generated);
    setWidget(content); // deletes the previous content
}

} // namespace peld
