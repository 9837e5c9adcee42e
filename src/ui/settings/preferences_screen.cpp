/*
 * Builds the preferences screen as one column of setting blocks, each a drop-down or switch over a
 * preference object held in prefs_. Every control writes the owner's choice into its object and
 * rereads the value whenever that object emits changed, so a change made elsewhere shows here too.
 * Blocks are registered by add() in screen order and laid out at the end of the constructor, with
 * a divider between neighbours. In sample mode the notifications, biometric and automatic sync
 * groups are left out. The notifications and sync groups also watch their services and reset which
 * switches may act.
 */
#include "ui/settings/preferences_screen.h"

#include "core/bound_task.h"
#include "core/currency.h"
#include "reminders/notification_service.h"
#include "frame/preferences/app_preferences.h"
#include "frame/sample/sample_mode.h"
#include "sync/auto_sync.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/icons.h"
#include "ui/common/list_row.h"
#include "ui/common/notice_host.h"
#include "ui/common/setting_block.h"
#include "ui/common/setting_dropdown.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/lock/biometric_tile.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

// A drop-down over a setting object: `current` gives the value to show, `choose` takes
// the owner's choice (never absent); the drop-down follows every announcement of `setting`.
template <typename Setting>
SettingDropdown *followingDropdown(Setting &setting, QList<SettingDropdown::Item> items,
                                   std::function<QVariant()> current, std::function<void(const QVariant &)> choose)
{
    // Starts on current(); the wrapper drops invalid values, so `choose` only ever sees a real
    // item's value.
    auto *dropdown = new SettingDropdown(current(), std::move(items), [choose](const QVariant &value) {
        if (value.isValid())
            choose(value);
    });
    // The drop-down is the connection's context, so the link ends when the drop-down is destroyed;
    // `current` is copied into the lambda, but whatever it captures by reference must outlive the
    // drop-down.
    QObject::connect(&setting, &PreferenceObject::changed, dropdown, [dropdown, current] { dropdown->setValue(current()); });
    return dropdown;
}

// A switch block over a setting object that follows its announcements.
template <typename Setting>
SettingSwitchBlock *followingSwitch(Setting &setting, const QString &icon, const QString &title,
                                    const QString &description, std::function<bool()> current,
                                    SettingSwitchBlock::OnChanged onChanged)
{
    // Starts on current() and is reset from it on each changed signal, with the block as the
    // connection's context.
    auto *block = new SettingSwitchBlock(icon, title, description, current(), std::move(onChanged));
    QObject::connect(&setting, &PreferenceObject::changed, block, [block, current] { block->setValue(current()); });
    return block;
}

} // namespace

// Called by refreshNotifications() each time the service's availability is read again.
QString notificationsDescription(bool available)
{
    return available ? QStringLiteral("Shown while the app is open and unlocked")
                     : QStringLiteral("Notifications are not available on this device yet");
}

// autoSync_ is null when services.cloud is absent; makeAutoSyncGroup() and refreshAutoSync() both
// check for that.
PreferencesScreen::PreferencesScreen(const ShellServices &services, QWidget *parent)
    : QWidget(parent), prefs_(services.preferences()), notifications_(services.notificationService()),
      autoSync_(services.cloud ? &services.cloud->autoSync() : nullptr)
{
    setObjectName(QStringLiteral("preferencesScreen"));
    // Read once: sample mode switching later does not add or remove groups on this screen.
    const bool sample = services.sampleMode().active();
    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Preferences")));
    // The column has no padding and no spacing, so the dividers added below are the only
    // separation between blocks.
    const CentredColumn body = makeCentredColumn(700, Spacing::padding::none);
    body.column->setSpacing(Spacing::gap::none);
    layout->addWidget(body.scrollArea, 1);

    // The order of these calls is the order on screen, because blocks_ is filled in call order.
    addDistanceBlock();
    addDisplayModeBlock();
    addCurrencyBlock();
    if (!sample)
        add(QStringLiteral("notifications"), makeNotificationsGroup());

    addAutoLockBlock();
    // Biometric unlock is offered only outside sample mode and only when a lock service exists.
    if (!sample && services.lock)
        add(QStringLiteral("biometric"), new BiometricTile(services.lock->auth(), services.lock->biometric()));

    add(QStringLiteral("reports"), makeReportsGroup());

    addUpdatesBlock();
    if (!sample)
        add(QStringLiteral("autoSync"), makeAutoSyncGroup());

    // n blocks get n - 1 dividers, one before each block but the first: the six blocks of sample
    // mode get five.
    for (int i = 0; i < blocks_.size(); ++i) {
        if (i > 0)
            body.column->addWidget(makeDivider());
        body.column->addWidget(blocks_.at(i));
    }
    body.column->addStretch();
}

void PreferencesScreen::addDistanceBlock()
{
    // The lambdas hold a reference to this setting, so it must outlive the drop-down; items carry
    // each DistanceUnit as an int, turned back into the enum on a choice.
    DistanceSetting &distance = prefs_.distance;
    add(QStringLiteral("distance"),
        new SettingBlock(QStringLiteral("straighten"), tr("Distance units"),
                         tr("Odometer readings, service mileage, efficiency and cost per distance, on screen, in "
                            "reports and in CSV exports. Records are stored in miles, so kilometres are converted to "
                            "the nearest whole km."),
                         followingDropdown(
                             distance, {{int(DistanceUnit::miles), tr("Miles")}, {int(DistanceUnit::km), tr("Kilometres (km)")}},
                             [&distance] { return QVariant(int(distance.unit())); },
                             [&distance](const QVariant &v) { distance.set(DistanceUnit(v.toInt())); })));
}

void PreferencesScreen::addDisplayModeBlock()
{
    // Three choices stored as DisplayMode ints; the drop-down rereads the mode on each changed
    // signal.
    DisplayModeSetting &display = prefs_.displayMode;
    add(QStringLiteral("displayMode"),
        new SettingBlock(QStringLiteral("brightness_6"), tr("Display mode"),
                         tr("Light is the default. Dark suits low light. System default follows your phone or "
                            "computer. Saved on this device only. Printed and saved PDFs always stay white."),
                         followingDropdown(
                             display,
                             {{int(DisplayMode::light), tr("Light")},
                              {int(DisplayMode::dark), tr("Dark")},
                              {int(DisplayMode::system), tr("System default")}},
                             [&display] { return QVariant(int(display.mode())); },
                             [&display](const QVariant &v) { display.set(DisplayMode(v.toInt())); })));
}

void PreferencesScreen::addCurrencyBlock()
{
    CurrencySetting &currency = prefs_.currency;
    QList<SettingDropdown::Item> currencyItems;
    // One item per known currency, keyed by its code as a string rather than an int and labelled
    // with its name and sign in brackets.
    for (const Currency &c : currencies())
        currencyItems.append({c.code, QStringLiteral("%1 (%2)").arg(c.name, c.sign())});
    // The icon starts from the current code; a second connection below, with the block as context,
    // updates it on each change.
    auto *currencyBlock =
        new SettingBlock(currencyIconName(currency.currency().code), tr("Currency symbol"),
                         tr("Changes only the symbol shown for money on screen, in reports and in CSV headers. "
                            "Amounts are NOT converted: 12.50 stays 12.50, whatever the currency."),
                         followingDropdown(
                             currency, currencyItems, [&currency] { return QVariant(currency.currency().code); },
                             [&currency](const QVariant &v) { currency.set(currencyFromCode(v.toString())); }));
    // The row's icon is the chosen currency's sign.
    connect(&currency, &PreferenceObject::changed, currencyBlock,
            [currencyBlock, &currency] { currencyBlock->setIconName(currencyIconName(currency.currency().code)); });
    add(QStringLiteral("currency"), currencyBlock);
}

void PreferencesScreen::addAutoLockBlock()
{
    AutoLockSetting &autoLock = prefs_.autoLock;
    QList<SettingDropdown::Item> lockItems;
    // Item values are the minute counts themselves, so the stored setting and the drop-down value
    // are the same int.
    for (int minutes : autoLockChoices)
        lockItems.append({minutes, autoLockLabel(minutes)});
    add(QStringLiteral("autoLock"),
        new SettingBlock(QStringLiteral("lock_clock"), tr("Lock after"),
                         tr("PELD locks itself when it has been out of sight (another app in front, or the screen "
                            "off) for this long. There is no \"never\" option, because your password is the only "
                            "protection for your records."),
                         followingDropdown(
                             autoLock, lockItems, [&autoLock] { return QVariant(autoLock.minutes()); },
                             [&autoLock](const QVariant &v) { autoLock.set(v.toInt()); })));
}

void PreferencesScreen::addUpdatesBlock()
{
    UpdatePreferences &updates = prefs_.updates;
    // The switch shows updates.enabled() and is reset from it whenever the update preferences
    // announce a change.
    add(QStringLiteral("updates"),
        followingSwitch(updates, QStringLiteral("download"), tr("Check for updates"),
                        tr("When PELD opens, it looks at a small public file on the Orvelle website to see whether "
                           "a newer version is available, and offers to take you to the store page. Nothing from "
                           "your records is sent; the website only sees that a device asked. Off means PELD never "
                           "checks."),
                        [&updates] { return updates.enabled(); }, [&updates](bool on) { updates.setEnabled(on); }));
}

// The name becomes the block's objectName, so the block can be looked up by it; nothing is laid
// out until the constructor's loop.
void PreferencesScreen::add(const QString &name, QWidget *block)
{
    block->setObjectName(name);
    blocks_.append(block);
}

QWidget *PreferencesScreen::makeNotificationsGroup()
{
    // Starts off and with no handler; refreshNotifications() at the end of this method sets the
    // real value, description and handler.
    notificationsSwitch_ = new SettingSwitchBlock(QStringLiteral("notifications"), tr("Due-date notifications"),
                                                  QString(), false, {});
    notificationsSwitch_->setObjectName(QStringLiteral("notificationsSwitch"));

    LeadTimes &leadTimes = prefs_.leadTimes;
    auto *pairs = new QWidget;
    auto *pairsLayout = new QVBoxLayout(pairs);
    noMargins(pairsLayout);
    pairsLayout->setSpacing(Spacing::gap::compact);
    QList<SettingDropdown::Item> dayItems;
    // Each offered day count becomes an item whose value is the count, so a count of 7 is labelled
    // "7 days".
    for (int days : peld::leadDayChoices)
        dayItems.append({days, tr("%1 days").arg(days)});
    // One label and drop-down per reminder type, appended to leadDays_ in allReminderTypes order;
    // refreshLeadTimes() relies on index i matching in both.
    for (ReminderType type : allReminderTypes) {
        auto *label = new QLabel(reminderTypeLabel(type));
        label->setTextFormat(Qt::PlainText);
        setRole(label, "small");
        auto *choice =
            new SettingDropdown(leadTimes.daysFor(type), dayItems, [&leadTimes, type](const QVariant &value) {
                if (value.isValid())
                    leadTimes.set(type, value.toInt());
            });
        // One object name per type: "leadDays." followed by the type's name.
        choice->setObjectName(QStringLiteral("leadDays.") + reminderTypeName(type));
        // Named by the kind of date beside it; the block's title says what the days are for.
        choice->comboBox()->setAccessibleDescription(tr("Warn me before the due date"));
        choice->setLabel(label->text(), label);
        leadDays_.append(choice);
        pairsLayout->addWidget(label);
        pairsLayout->addWidget(choice, 0, Qt::AlignLeft);
    }
    auto *leadBlock = new SettingBlock(QStringLiteral("timer"), tr("Warn me before the due date"),
                                       tr("How long before each kind of date you are reminded. The same number of "
                                          "days decides when a date turns orange on screen; it turns red once "
                                          "overdue."),
                                       pairs);
    // A change to any type's days refreshes every lead-time drop-down, not just the changed one.
    connect(&leadTimes, &PreferenceObject::changed, this, &PreferencesScreen::refreshLeadTimes);

    testRow_ = new ListRow(QStringLiteral("send"), tr("Send a test notification"));
    testRow_->setObjectName(QStringLiteral("sendTestNotification"));
    // Clicks go through sendTest(), which does nothing while notifications are unavailable.
    connect(testRow_, &ListRow::clicked, this, [this] { sendTest(); });

    // Connected before the first refresh, so the switch, its description and the test row follow
    // the service from here on; the call below sets their starting state.
    connect(&notifications_, &NotificationService::changed, this, &PreferencesScreen::refreshNotifications);
    refreshNotifications();
    return stackedColumn({notificationsSwitch_, leadBlock, testRow_});
}

void PreferencesScreen::refreshNotifications()
{
    const bool available = notifications_.available();
    notificationsSwitch_->setDescription(notificationsDescription(available));
    // On only when available and enabled: an unavailable service shows off even if it is marked
    // enabled.
    notificationsSwitch_->setValue(available && notifications_.enabled());
    // While unavailable the switch has no handler, so flipping it changes nothing; the handler
    // captures the service's address, not this screen.
    if (available) {
        notificationsSwitch_->setOnChanged([service = &notifications_](bool on) { service->setEnabled(on); });
    } else {
        notificationsSwitch_->setOnChanged({});
    }
    // The test row is usable only while notifications are available.
    testRow_->setEnabled(available);
}

void PreferencesScreen::refreshLeadTimes()
{
    // Index i of leadDays_ pairs with index i of allReminderTypes, as built in
    // makeNotificationsGroup().
    for (int i = 0; i < leadDays_.size(); ++i)
        leadDays_.at(i)->setValue(prefs_.leadTimes.daysFor(allReminderTypes.at(std::size_t(i))));
}

void PreferencesScreen::sendTest()
{
    // Refuses here too, whatever the row's enabled state.
    if (!notifications_.available())
        return;
    // Shows the outcome only if the screen is still visible when it arrives: an info notice when
    // sent, a failure notice otherwise.
    const auto shown = [this](bool sent) {
        if (isVisible())
            showNotice(this, sent ? tr("Test notification sent") : tr("Could not show a notification"),
                       sent ? NoticeKind::info : NoticeKind::failure);
    };
    // An exception from the send is reported the same way as a false result.
    bindResult(this, notifications_.sendTest(), shown, [shown](const std::exception &) { shown(false); });
}

QWidget *PreferencesScreen::makeReportsGroup()
{
    ReportDefaults &reports = prefs_.reportDefaults;
    QList<SettingDropdown::Item> periods;
    for (CostPeriod period : allCostPeriods)
        periods.append({int(period), costPeriodLabel(period)});
    // All three blocks follow the same reports object, so any change to it makes all three reread
    // their values.
    auto *period = new SettingBlock(QStringLiteral("assessment"), tr("Running costs: starting period"),
                                    tr("The period the Running costs report starts with. You can still change it on "
                                       "the Reports page."),
                                    followingDropdown(
                                        reports, periods, [&reports] { return QVariant(int(reports.period())); },
                                        [&reports](const QVariant &v) { reports.setPeriod(CostPeriod(v.toInt())); }));
    auto *sold = followingSwitch(reports, QStringLiteral("sell"), tr("Reports: include vehicles I no longer own"),
                                 tr("For the Vehicle summary, Insurance details and Running costs reports. Off means "
                                    "only vehicles you own to begin with."),
                                 [&reports] { return reports.includeSold(); },
                                 [&reports](bool on) { reports.setIncludeSold(on); });
    auto *current = followingSwitch(reports, QStringLiteral("shield"), tr("Insurance details: current policies only"),
                                    tr("On starts the Insurance details report with current policies only; off "
                                       "starts with all policies."),
                                    [&reports] { return reports.insuranceCurrentOnly(); },
                                    [&reports](bool on) { reports.setInsuranceCurrentOnly(on); });
    return stackedColumn({period, sold, current});
}

QWidget *PreferencesScreen::makeAutoSyncGroup()
{
    SyncPreferences &sync = prefs_.sync;
    // The auto switch gets its handler at once; the Wi-Fi switch starts with none, and
    // refreshAutoSync() gives it one only while automatic sync is on, so Wi-Fi only cannot be
    // changed while it is off.
    autoSwitch_ = new SettingSwitchBlock(
        QStringLiteral("sync"), tr("Sync automatically"),
        tr("Off: nothing syncs until you press Sync now. On: each time PELD is unlocked (at most every 10 minutes) "
           "it syncs with OneDrive and/or Google Drive, if this device is signed in to them. It is the same "
           "two-way merge as Sync now."),
        sync.isAuto(), [&sync](bool on) { sync.setAuto(on); });
    autoSwitch_->setObjectName(QStringLiteral("autoSyncSwitch"));
    wifiSwitch_ = new SettingSwitchBlock(QStringLiteral("wifi"), tr("Automatic sync on Wi-Fi only"),
                                         tr("Stops automatic syncs using mobile data, which matters once photos and "
                                            "documents are involved. Sync now always runs when you press it."),
                                         sync.wifiOnly(), {});
    wifiSwitch_->setObjectName(QStringLiteral("wifiOnlySwitch"));
    autoStatus_ = new QLabel;
    autoStatus_->setObjectName(QStringLiteral("autoSyncStatus"));
    autoStatus_->setTextFormat(Qt::PlainText);
    autoStatus_->setWordWrap(true);
    setRole(autoStatus_, "small");
    // Indent on the left, page padding on the right and a medium gap below, with nothing above.
    autoStatus_->setContentsMargins(Spacing::padding::indent, Spacing::none, Spacing::padding::page, Spacing::m);

    connect(&sync, &PreferenceObject::changed, this, &PreferencesScreen::refreshAutoSync);
    // Without a cloud service there is no AutoSync to watch, and the status stays hidden.
    if (autoSync_)
        connect(autoSync_, &AutoSync::changed, this, &PreferencesScreen::refreshAutoSync);
    // Runs only once all three widgets exist, because refreshAutoSync() touches each of them.
    refreshAutoSync();
    return stackedColumn({autoSwitch_, wifiSwitch_, autoStatus_});
}

void PreferencesScreen::refreshAutoSync()
{
    SyncPreferences &sync = prefs_.sync;
    // Both switches show the stored values even while Wi-Fi only cannot be changed.
    autoSwitch_->setValue(sync.isAuto());
    wifiSwitch_->setValue(sync.wifiOnly());
    if (sync.isAuto())
        wifiSwitch_->setOnChanged([&sync](bool on) { sync.setWifiOnly(on); });
    else
        wifiSwitch_->setOnChanged({});
    // No AutoSync or no status gives nullopt and an empty label; a status of text x reads "Last
    // automatic sync: x".
    const std::optional<QString> status = autoSync_ ? autoSync_->statusText() : std::nullopt;
    autoStatus_->setText(status ? tr("Last automatic sync: ") + *status : QString());
    // An empty status still sets the label to the prefix alone, but the label stays hidden.
    autoStatus_->setVisible(status && !status->isEmpty());
}

} // namespace peld
