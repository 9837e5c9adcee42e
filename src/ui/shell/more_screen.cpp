#include "ui/shell/more_screen.h"

#include "frame/preferences/app_preferences.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/list_row.h"
#include "ui/common/screen_stack.h"
#include "ui/records/breakdown_cover_screen.h"
#include "ui/records/garage_screen.h"
#include "ui/records/insurance_screen.h"
#include "ui/records/location_screen.h"
#include "ui/sync/export_screen.h"
#include "ui/reports/sale_pack_screen.h"
#include "ui/common/spacing.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

MoreScreen::MoreScreen(const ShellServices &services, LockAction onLock, QWidget *parent)
    : QWidget(parent), services_(services), onLock_(std::move(onLock)), entries_(makeEntries(services_, onLock_)),
      appBar_(new AppBar(tr("More")))
{
    setObjectName(QStringLiteral("moreScreen"));
    QToolButton *logOut = appBar_->addActionButton(QStringLiteral("logout"), tr("Log out"));
    logOut->setObjectName(QStringLiteral("logOut"));
    connect(logOut, &QToolButton::clicked, this, [this] {
        if (onLock_)
            onLock_();
    });

    const CentredColumn body = makeCentredColumn(700, Spacing::padding::none);
    body.column->setSpacing(Spacing::gap::none);
    for (int i = 0; i < entries_.size(); ++i) {
        const Entry &entry = entries_[i];
        auto *row = new ListRow(entry.iconName, entry.title, entry.subtitle, ListRow::Mark::chevron);
        row->setObjectName(QStringLiteral("more") + QString(entry.title).remove(u' '));
        connect(row, &ListRow::clicked, this, [this, i] { openEntry(i); });
        rows_.append(row);
        body.column->addWidget(row);
        body.column->addWidget(makeDivider());
    }
    body.column->addStretch();

    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(body.scrollArea, 1);
}

QList<MoreScreen::Entry> MoreScreen::makeEntries(const ShellServices &services, const LockAction &onLock)
{
    return {
        {QStringLiteral("support_agent"), tr("Breakdown"), tr("AA, RAC, Green Flag and other breakdown cover"),
         [services, onLock]() -> QWidget * { return new BreakdownCoverScreen(services, onLock); }},
        {QStringLiteral("build_circle"), tr("Garages"), tr("Garages and workshops you use for servicing"),
         [services]() -> QWidget * { return new GarageScreen(services); }},
        {QStringLiteral("local_parking"), tr("Locations"), tr("Where your vehicles are parked or stored"),
         [services]() -> QWidget * { return new LocationScreen(services); }},
        {QStringLiteral("shield"), tr("Insurance"), tr("Insurance policies for your vehicles"),
         [services, onLock]() -> QWidget * { return new InsuranceScreen(services, onLock); }},
        {QStringLiteral("share"), tr("Export"), tr("Spreadsheets (CSV) and a calendar of due dates"),
         [services]() -> QWidget * { return new ExportScreen(services); }},
        {QStringLiteral("sell"), tr("Sale pack"), tr("A printable PDF of a vehicle's history for selling"),
         [services]() -> QWidget * {
             return new SalePackScreen({.repository = services.repository(),
                                        .clock = services.clock(),
                                        .preferences = services.preferences(),
                                        .lastFolders = services.platform().lastFolders(),
                                        .photoService = services.photoService()});
         }},
    };
}

void MoreScreen::openEntry(int index)
{
    ScreenStack *stack = ScreenStack::of(this);
    if (!stack || index < 0 || index >= entries_.size())
        return;
    stack->push(entries_[index].open());
}

} // namespace peld
