#pragma once

#include "core/delay.h"
#include "support/fixed_clock.h"

#include <QList>
#include <QPromise>

#include <functional>

namespace peld::test {

// A delay that is over at once: it moves the test's clock on by the wait and notes the
// wait in seconds, so nothing sleeps for real.
class AdvancingDelay final : public Delay {
public:
    explicit AdvancingDelay(FixedClock &clock) : clock_(clock) {}

    QFuture<void> wait(int ms) override
    {
        clock_.advanceMs(ms);
        seconds.append(ms / 1000);
        if (afterWait)
            afterWait();
        QPromise<void> promise;
        promise.start();
        promise.finish();
        return promise.future();
    }

    QList<int> seconds;
    // Called after each wait, once the clock has moved.
    std::function<void()> afterWait;

private:
    FixedClock &clock_;
};

} // namespace peld::test
