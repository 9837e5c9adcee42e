#pragma once

#include "reminders/notification_service.h"

#include <QStringList>

namespace peld::test {

// A notification service whose availability and test answer a test decides; it records
// what it was asked (start, stop and dispose as "notifications.<operation>" in `log`).
class FakeNotificationService final : public NotificationService {
public:
    bool isAvailable = true;
    bool isEnabled = true;
    bool testAnswer = true;
    QList<bool> enabledCalls;
    int testsSent = 0;
    QStringList *log = nullptr;

    void start() override { note("start"); }
    void stop() override { note("stop"); }
    void dispose() override { note("dispose"); }
    bool available() const override { return isAvailable; }
    bool enabled() const override { return isEnabled; }
    QCoro::Task<void> setEnabled(bool on) override
    {
        enabledCalls.append(on);
        isEnabled = on;
        Q_EMIT changed();
        co_return;
    }
    QCoro::Task<bool> sendTest() override
    {
        ++testsSent;
        co_return isAvailable && testAnswer;
    }

private:
    void note(const char *operation)
    {
        if (log)
            log->append(QStringLiteral("notifications.") + QLatin1String(operation));
    }
};

} // namespace peld::test
