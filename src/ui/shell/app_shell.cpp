#include "ui/shell/app_shell.h"

#include "frame/preferences/app_preferences.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/spacing.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/more_screen.h"
#include "ui/shell/navigation_rail.h"
#include "ui/settings/settings_screen.h"
#include "ui/reminders/reminders_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"
#include "ui/reports/reports_screen.h"

#include <algorithm>

#include <QDir>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace peld {

AppShell::AppShell(const ShellServices &services, LockAction onLock, EraseAllAction onEraseAll, QWidget *parent)
    : QWidget(parent), services_(services), onLock_(std::move(onLock)), onEraseAll_(std::move(onEraseAll)),
      pages_(new QStackedWidget), rail_(new NavigationRail(destinations())), bar_(new BottomBar(destinations()))
{
    setObjectName(QStringLiteral("appShell"));
    pages_->addWidget(new VehicleListScreen(services_, [this] {
        if (onLock_)
            onLock_();
    }));
    pages_->addWidget(new RemindersScreen(services_.repository(), onLock_, services_.clock(),
                                          &services_.preferences().leadTimes));
    pages_->addWidget(new ReportsScreen(ReportsScreen::fromShell(services_), [this] {
        if (onLock_)
            onLock_();
    }));
    SettingsScreen::Options settings;
    settings.photoFolder = QDir::toNativeSeparators(services_.photoService().folder());
    settings.documentFolder = QDir::toNativeSeparators(services_.documentService().folder());
    pages_->addWidget(new SettingsScreen(services_, onLock_, onEraseAll_, settings));
    pages_->addWidget(new MoreScreen(services_, [this] {
        if (onLock_)
            onLock_();
    }));

    auto *column = new QVBoxLayout;
    packTight(column);
    column->addWidget(pages_, 1);
    column->addWidget(bar_);
    auto *layout = new QHBoxLayout(this);
    packTight(layout);
    layout->addWidget(rail_);
    layout->addLayout(column, 1);

    for (ShellNavigation *navigation : {static_cast<ShellNavigation *>(rail_), static_cast<ShellNavigation *>(bar_)})
        connect(navigation, &ShellNavigation::selected, this, &AppShell::choose);
    setSelectedIndex(vehicles);
    placeNavigation();
}

QList<ShellDestination> AppShell::destinations()
{
    return {
        {tr("Vehicles"), QStringLiteral("directions_car")}, {tr("Reminders"), QStringLiteral("event")},
        {tr("Reports"), QStringLiteral("assessment")},     {tr("Settings"), QStringLiteral("settings")},
        {tr("More"), QStringLiteral("more_horiz")},
    };
}

void AppShell::setSelectedIndex(int index)
{
    if (index < vehicles || index > more)
        return;
    const bool changed = index != selectedIndex_;
    selectedIndex_ = index;
    pages_->setCurrentIndex(index);
    // Whoever puts the focus into the shell reaches the destination shown.
    setFocusProxy(pages_->currentWidget());
    rail_->setSelectedIndex(index);
    bar_->setSelectedIndex(index);
    if (changed)
        Q_EMIT selectedIndexChanged(index);
}

void AppShell::choose(int index)
{
    setSelectedIndex(index);
    // The keys go to the destination just chosen, so its shortcuts answer at once.
    focusInto(currentScreen(), Qt::TabFocusReason);
}

QWidget *AppShell::screen(int index) const { return pages_->widget(index); }

QWidget *AppShell::currentScreen() const { return pages_->currentWidget(); }

QSize AppShell::minimumSizeHint() const
{
    const int narrowest = std::max(pages_->minimumSizeHint().width(), bar_->minimumSizeHint().width());
    return {narrowest, QWidget::minimumSizeHint().height()};
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNavigation();
}

void AppShell::placeNavigation()
{
    usesRail_ = width() >= railMinimumWidth;
    rail_->setVisible(usesRail_);
    bar_->setVisible(!usesRail_);
}

} // namespace peld
