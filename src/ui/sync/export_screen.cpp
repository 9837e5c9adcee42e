#include "ui/sync/export_screen.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "frame/preferences/app_preferences.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/list_row.h"
#include "ui/common/progress_ring.h"
#include "ui/common/text_blocks.h"
#include "ui/common/spacing.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

ExportScreen::ExportScreen(const ShellServices &services, QWidget *parent)
    : QWidget(parent), context_{services.repository(), services.clock(), {}, {}},
      appBar_(new AppBar(tr("Export"))), progress_(new ProgressRing(28)), message_(paragraph(QString()))
{
    setObjectName(QStringLiteral("exportScreen"));
    const AppPreferences *preferences = &services.preferences();
    context_.choices = [preferences] {
        return ExportChoices{preferences->currency.currency().code, preferences->distance.unit()};
    };
    SaveLocationPicker *picker = &services.platform().saveLocationPicker();
    context_.chooseLocation = [this, picker](const SaveRequest &request) {
        return picker->chooseSaveLocation(window(), request);
    };

    QVBoxLayout *layout = underAppBar(this, appBar_);
    // The rows reach the column's edges; the texts keep the rows' own inset, so the
    // headings line up with the row icons.
    const CentredColumn body = makeCentredColumn(700, Spacing::padding::none);
    layout->addWidget(body.scrollArea, 1);
    QVBoxLayout *column = body.column;
    setMargins(column, Spacing::none, Spacing::padding::page);
    column->setSpacing(Spacing::gap::normal);
    auto inset = [](QLabel *label) {
        setMargins(label, Spacing::padding::page, Spacing::none);
        return label;
    };

    auto section = [column, inset](const QString &heading, const QString &text) {
        column->addWidget(inset(paragraph(heading, "heading")));
        column->addWidget(inset(paragraph(text, "secondary")));
        column->addSpacing(Spacing::gap::compact);
    };
    section(tr("Spreadsheets (CSV)"),
            tr("Open in Excel or Google Sheets. Dates are year-month-day and money is in the currency chosen in "
               "Preferences (the headers name it). Includes vehicles you no longer own."));
    auto *sheets = new QVBoxLayout;
    sheets->setSpacing(Spacing::gap::none);
    sheets->addWidget(addRow(ExportKind::vehicles, QStringLiteral("directions_car"), tr("Vehicles"),
                             tr("Details and due dates for every vehicle")));
    sheets->addWidget(addRow(ExportKind::fuel, QStringLiteral("local_gas_station"), tr("Fuel and charging"),
                             tr("Every fill-up and charge, with odometer and cost")));
    sheets->addWidget(addRow(ExportKind::services, QStringLiteral("build"), tr("Service history"),
                             tr("Every service with date, odometer, garage and cost")));
    sheets->addWidget(addRow(ExportKind::insurance, QStringLiteral("shield"), tr("Insurance policies"),
                             tr("Every policy with dates, cost and claims contacts")));
    column->addLayout(sheets);
    column->addSpacing(Spacing::gap::section);

    section(tr("Calendar"),
            tr("A .ics file with the MOT, tax, insurance and service dates of the vehicles you own, from today "
               "onwards, as all-day events with a reminder 14 days and 1 day before. Open it to add them to Google "
               "Calendar, Outlook or Apple Calendar. Exporting again later and re-importing updates the same events "
               "rather than duplicating them (most calendars)."));
    column->addWidget(addRow(ExportKind::dueDates, QStringLiteral("event"), tr("Due dates calendar (.ics)"),
                             tr("Owned vehicles only")));
    column->addSpacing(Spacing::gap::normal);

    progress_->setObjectName(QStringLiteral("exportProgress"));
    progress_->setAccessibleName(tr("Exporting"));
    progress_->hide();
    column->addWidget(progress_, 0, Qt::AlignHCenter);

    message_->setObjectName(QStringLiteral("exportMessage"));
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setFocusPolicy(Qt::ClickFocus);
    message_->hide();
    column->addWidget(inset(message_));
    column->addStretch();

    setTabOrder(appBar_->backButton(), rows_.front());
}

ListRow *ExportScreen::addRow(ExportKind kind, const QString &icon, const QString &title, const QString &subtitle)
{
    auto *row = new ListRow(icon, title, subtitle, ListRow::Mark::download);
    row->setObjectName(QStringLiteral("export_%1").arg(exportFileKind(kind).kind));
    row->setAccessibleDescription(subtitle);
    // The outcome is said with the keyboard still on the row that asked for it.
    keepFocusThroughWork(row);
    connect(row, &ListRow::clicked, this, [this, kind] { runExport(kind); });
    rows_.append(row);
    return row;
}

QCoro::Task<void> ExportScreen::runExport(ExportKind kind)
{
    if (busy_)
        co_return;
    setBusy(true);
    showMessage(QString());
    const LifeGuard alive = guardedBy(this);
    // The records are read for as long as the screen is shown: leaving it stops the run
    // before a save dialog could open over whatever comes next.
    auto *reading = new QObject(this);
    reading_ = reading;
    const QString message = co_await peld::runExport(kind, context_, reading);
    if (!alive)
        co_return;
    delete reading_.data();
    showMessage(message);
    setBusy(false);
}

void ExportScreen::hideEvent(QHideEvent *event)
{
    delete reading_.data();
    QWidget::hideEvent(event);
}

QString ExportScreen::message() const { return message_->text(); }

void ExportScreen::setBusy(bool busy)
{
    busy_ = busy;
    for (ListRow *row : std::as_const(rows_))
        row->setEnabled(!busy);
    progress_->setVisible(busy);
}

void ExportScreen::showMessage(const QString &message)
{
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        announce(message_);
}

} // namespace peld
