#pragma once

#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace peld {

class AppPreferences;
class AutoSync;
class ListRow;
class NotificationService;
class SettingDropdown;
class SettingSwitchBlock;

// "Shown while the app is open and unlocked", or that notifications are not available.
QString notificationsDescription(bool available);

// Every preference as one block, each following its setting object so a change made
// anywhere shows at once. The blocks about the owner's real data are left out while the
// sample mode is open when the screen is built.
class PreferencesScreen : public QWidget {
    Q_OBJECT

public:
    // Over `services.preferences()`. Without a notification service,
    // notifications show as not available; without the lock's services there is no
    // biometric block.
    // The blocks and groups, in order, are named "distance", "displayMode", "currency",
    // "notifications", "autoLock", "biometric", "reports", "updates", "autoSync". Inside
    // them: "notificationsSwitch", "leadDays.<reminder type>", "sendTestNotification",
    // "autoSyncSwitch", "wifiOnlySwitch" and "autoSyncStatus" (the status line of
    // the cloud drives' automatic sync, when there are drives).
    explicit PreferencesScreen(const ShellServices &services, QWidget *parent = nullptr);

private:
    // Miles or kilometres.
    void addDistanceBlock();
    // Light, dark or the system's.
    void addDisplayModeBlock();
    // The currency symbol, its sign as the row's icon.
    void addCurrencyBlock();
    // How long out of sight before PELD locks.
    void addAutoLockBlock();
    // Whether PELD checks for a newer version.
    void addUpdatesBlock();
    void add(const QString &name, QWidget *block);
    QWidget *makeNotificationsGroup();
    QWidget *makeReportsGroup();
    QWidget *makeAutoSyncGroup();
    void refreshNotifications();
    void refreshLeadTimes();
    void refreshAutoSync();
    void sendTest();

    AppPreferences &prefs_;
    NotificationService &notifications_;
    QPointer<AutoSync> autoSync_;
    QList<QWidget *> blocks_;
    SettingSwitchBlock *notificationsSwitch_ = nullptr;
    QList<SettingDropdown *> leadDays_;
    ListRow *testRow_ = nullptr;
    SettingSwitchBlock *autoSwitch_ = nullptr;
    SettingSwitchBlock *wifiSwitch_ = nullptr;
    QLabel *autoStatus_ = nullptr;
};

} // namespace peld
