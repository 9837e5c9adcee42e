#pragma once

#include "core/reminder_type.h"
#include "reminders/notification_service.h"

#include <QPointer>

#include <memory>

namespace peld {

class Clock;
class Delay;
class DesktopNotifier;
class LeadTimes;
class SettingsStore;
class VehicleRepository;

// The due-date notifications of this desktop. Once started (the application unlocked),
// it checks at once and then every three hours; switching notifications on and changing a
// lead time check as well, but a check shows nothing while the service is stopped, so no
// vehicle name reaches the desktop while the application is locked. A check gathers the
// reminders within their lead time or overdue that were not yet notified on the local
// day, shows them as one notification and, only once it was shown, marks each with the day
// ("notified:" and the reminder's key). Checks run one at a time: one asked for while
// another runs follows it once.
class DesktopNotificationService final : public NotificationService {
    Q_OBJECT

public:
    static constexpr int checkIntervalMs = 3 * 60 * 60 * 1000;
    static constexpr int linesShown = 4;

    // What the service works with; not owned, and all must outlive it.
    struct Parts {
        VehicleRepository &repository;
        SettingsStore &settings;
        DesktopNotifier &notifier;
        LeadTimes &leadTimes;
        const Clock &clock;
        Delay &delay;
    };

    // Sets the notifier up under the name "PELD"; when that fails the service is made
    // without notifications (available() false). Never fails itself.
    static QCoro::Task<std::unique_ptr<DesktopNotificationService>> create(Parts parts);

    ~DesktopNotificationService() override;

    void start() override;
    void stop() override;
    void dispose() override;
    bool available() const override { return available_; }
    bool enabled() const override;
    QCoro::Task<void> setEnabled(bool enabled) override;
    QCoro::Task<bool> sendTest() override;

    // Notifies what is due now (see the class comment); never fails.
    QCoro::Task<void> checkNow();
    // The warning days of a kind of due date.
    int leadFor(ReminderType type) const;
    bool isChecking() const { return checking_; }

Q_SIGNALS:
    // The checks asked for so far are all done.
    void checksDone();

private:
    DesktopNotificationService(Parts parts, bool available);

    QCoro::Task<void> checkOnce();
    QCoro::Task<bool> show(const QString &title, const QString &body);
    QCoro::Task<void> tick(quint64 run);
    void leadChanged();
    QString today() const;

    Parts parts_;
    bool available_;
    bool started_ = false;
    bool disposed_ = false;
    bool checking_ = false;
    bool again_ = false;
    // Which start the periodic ticks belong to; a stop or a new start retires them.
    quint64 run_ = 0;
};

} // namespace peld
