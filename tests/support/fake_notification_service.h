#pragma once

#include "costs/notification_service.h"

namespace peld::test {

// A notification service whose availability and test answer a test decides; it records
// what it was asked.
class FakeNotificationService final : public NotificationService {
public:
    bool isAvailable = true;
    bool isEnabled = true;
    bool testAnswer = true;
    QList<bool> enabledCalls;
    int testsSent = 0;

    void start() override {}
    void stop() override {}
    void dispose() override {}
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
};

} // namespace peld::test
