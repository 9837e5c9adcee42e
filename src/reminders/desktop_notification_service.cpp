/*
 * Runs the desktop due-date check. create sets up the notifier; start queues an immediate check
 * and launches a periodic tick loop; checkNow lets only one checkOnce run at a time. run_ is a
 * generation counter shared by start, stop and tick: each stop or new start increments it, so
 * older loops end at their next wake. started_ is read again after the vehicles arrive, so a stop
 * during that read means nothing is shown. Marks in the settings store ("notified:" plus the
 * reminder key, holding the local day) keep a reminder from being shown twice on one day.
 */
#include "reminders/desktop_notification_service.h"

#include "core/bound_task.h"
#include "core/clock.h"
#include "core/delay.h"
#include "core/errors.h"
#include "core/settings_store.h"
#include "reminders/reminder.h"
#include "frame/preferences/lead_times.h"
#include "platform/desktop_notifier.h"
#include "store/first_delivery.h"
#include "store/vehicle.h"
#include "store/vehicle_repository.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>

namespace peld {

Q_LOGGING_CATEGORY(lcNotifications, "peld.notifications")

namespace {

const QString enabledKey = QStringLiteral("notif_enabled");
const QString markPrefix = QStringLiteral("notified:");

QString describe(const std::exception &e) { return errorText(e); }

} // namespace

// A failed setUp is only logged; the service is still made, with available false.
QCoro::Task<std::unique_ptr<DesktopNotificationService>> DesktopNotificationService::create(Parts parts)
{
    bool available = false;
    try {
        co_await parts.notifier.setUp(QStringLiteral("PELD"));
        available = true;
    } catch (const std::exception &e) {
        qCDebug(lcNotifications).noquote() << "Notifications unavailable: " + describe(e);
    }
    co_return std::unique_ptr<DesktopNotificationService>(new DesktopNotificationService(parts, available));
}

DesktopNotificationService::DesktopNotificationService(Parts parts, bool available)
    : parts_(parts), available_(available)
{
    // Lead-time changes announce and check at once; dispose removes this connection.
    connect(&parts_.leadTimes, &PreferenceObject::changed, this, &DesktopNotificationService::leadChanged);
}

DesktopNotificationService::~DesktopNotificationService() = default;

void DesktopNotificationService::start()
{
    // After dispose, start does nothing.
    if (disposed_)
        return;
    started_ = true;
    // The zero-delay timer runs the first check after start returns and skips it if a stop or a
    // new start came first; the tick task is started without being awaited.
    const quint64 run = ++run_;
    QTimer::singleShot(0, this, [this, run] {
        if (run == run_)
            checkNow();
    });
    tick(run);
}

void DesktopNotificationService::stop()
{
    started_ = false;
    // Only retires the current run; a check already reading vehicles sees started_ false and shows
    // nothing.
    ++run_;
}

void DesktopNotificationService::dispose()
{
    disconnect(&parts_.leadTimes, nullptr, this, nullptr);
    stop();
    disposed_ = true;
}

QCoro::Task<void> DesktopNotificationService::tick(quint64 run)
{
    const LifeGuard alive = guardedBy(this);
    Delay *delay = &parts_.delay;
    while (true) {
        // The first wait lasts a full interval of 10,800,000 ms, three hours, because the
        // immediate check came from the timer.
        co_await delay->wait(checkIntervalMs);
        // alive covers the service being destroyed during the wait.
        if (!alive || run_ != run)
            co_return;
        checkNow();
    }
}

// A missing flag counts as on.
bool DesktopNotificationService::enabled() const { return parts_.settings.flag(enabledKey).value_or(true); }

QCoro::Task<void> DesktopNotificationService::setEnabled(bool on)
{
    // A failed write is only logged; the announcement and the check still run.
    if (!parts_.settings.setFlag(enabledKey, on))
        qCDebug(lcNotifications) << "Could not store the notification switch";
    Q_EMIT changed();
    if (on)
        checkNow();
    co_await reschedule();
}

void DesktopNotificationService::leadChanged()
{
    Q_EMIT changed();
    checkNow();
    // Neither task is awaited here.
    reschedule();
}

int DesktopNotificationService::leadFor(ReminderType type) const { return parts_.leadTimes.daysFor(type); }

QString DesktopNotificationService::today() const
{
    return parts_.clock.localToday().toString(QStringLiteral("yyyy-MM-dd"));
}

QCoro::Task<bool> DesktopNotificationService::sendTest()
{
    return show(QStringLiteral("PELD"), QStringLiteral("Notifications are working on this device."));
}

QCoro::Task<bool> DesktopNotificationService::show(const QString &title, const QString &body)
{
    // When unavailable, the notifier is not called at all.
    if (!available_)
        co_return false;
    try {
        co_await parts_.notifier.show(title, body);
    } catch (const std::exception &e) {
        qCDebug(lcNotifications).noquote() << "Could not show notification: " + describe(e);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> DesktopNotificationService::checkNow()
{
    const LifeGuard alive = guardedBy(this);
    if (checking_) {
        // The running check reads the marks before this request came: one more pass
        // follows it, and this request ends with it.
        again_ = true;
        co_await qCoro(this, &DesktopNotificationService::checksDone);
        co_return;
    }
    checking_ = true;
    do {
        // Each pass clears the flag first, so any number of requests during a pass cause exactly
        // one more pass.
        again_ = false;
        co_await checkOnce();
        // Once the service is gone, no member is touched, and checksDone is not emitted.
        if (!alive)
            co_return;
    } while (again_);
    checking_ = false;
    Q_EMIT checksDone();
}

QCoro::Task<void> DesktopNotificationService::checkOnce()
{
    const std::optional<bool> stored = parts_.settings.flag(enabledKey);
    // The switch is read from the store on each pass, a missing flag meaning on.
    if ((stored && !*stored) || !available_ || !started_)
        co_return;
    const LifeGuard alive = guardedBy(this);
    try {
        const std::vector<Vehicle> vehicles = co_await firstDelivery(parts_.repository.watchVehicles(this));
        // Locked (or gone) while the vehicles were read: nothing reaches the desktop.
        if (!alive || !started_)
            co_return;
        const QString day = today();
        std::vector<Reminder> due;
        for (Reminder &r : buildReminders(vehicles)) {
            // Reminders farther away than their lead time are skipped; with a 14-day lead, one 20
            // days away is skipped while one 3 days overdue goes on.
            if (r.daysUntil(parts_.clock) > leadFor(r.type()))
                continue;
            if (parts_.settings.text(markPrefix + r.key()) == day)
                continue;
            due.push_back(std::move(r));
        }
        if (due.empty())
            co_return;

        QStringList lines;
        // At most four lines are shown; with six due, four lines are followed by "...and 2 more".
        for (std::size_t i = 0; i < due.size() && i < std::size_t(linesShown); ++i) {
            const Reminder &r = due[i];
            lines.append(QStringLiteral("%1: %2 %3").arg(r.shownVehicleName(), reminderTypeLabel(r.type()),
                                                      r.whenText(parts_.clock)));
        }
        if (due.size() > std::size_t(linesShown))
            lines.append(QStringLiteral("...and %1 more").arg(due.size() - std::size_t(linesShown)));
        const QString title = due.size() == 1 ? QStringLiteral("1 vehicle reminder")
                                              : QStringLiteral("%1 vehicle reminders").arg(due.size());

        const bool shown = co_await show(title, lines.join(QLatin1Char('\n')));
        if (!alive || !shown)
            co_return;
        // Marks are written only after the notification was shown. A failed write throws to the
        // catch below: marks already written stay, later ones are not written, so those reminders
        // can show again the same day.
        for (const Reminder &r : due) {
            if (!parts_.settings.setText(markPrefix + r.key(), day))
                throw UserError(QStringLiteral("could not write the mark of %1").arg(r.key()));
        }
    } catch (const std::exception &e) {
        qCDebug(lcNotifications).noquote() << "Reminder check failed: " + describe(e);
    }
}

} // namespace peld
