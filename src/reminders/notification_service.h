#pragma once

#include <QCoroTask>
#include <QObject>

namespace peld {

// The desktop notifications of due dates. An observable value: changed() is announced
// when setEnabled runs and whenever the lead times change.
class NotificationService : public QObject {
    Q_OBJECT

public:
    ~NotificationService() override = default;

    // Cancels a periodic check that still runs, checks the due dates once and then every
    // three hours until stopped.
    virtual void start() = 0;
    // Cancels the periodic check and any pending work; never fails.
    virtual void stop() = 0;
    // Stops listening to the lead times, stops the service and releases it.
    virtual void dispose() = 0;

    // Whether the desktop notifier could be set up when the service was made.
    virtual bool available() const = 0;
    // The stored "notif_enabled" flag (true when nothing is stored).
    virtual bool enabled() const = 0;
    // Stores the flag, announces, and when switched on checks the due dates at once.
    virtual QCoro::Task<void> setEnabled(bool enabled) = 0;
    // Shows a test notification at once; false when notifications are not available or
    // showing failed.
    virtual QCoro::Task<bool> sendTest() = 0;
    // Replans notifications scheduled with the operating system. There is no such
    // scheduler on the desktop, so by default this does nothing.
    virtual QCoro::Task<void> reschedule();

Q_SIGNALS:
    void changed();

protected:
    explicit NotificationService(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace peld
