#pragma once

#include <QFuture>

namespace peld {

// Waiting for a while without blocking the event loop. Passed in, like the clock, so
// tests decide when a wait is over.
class Delay {
public:
    virtual ~Delay() = default;
    // Finishes once `ms` milliseconds have passed.
    virtual QFuture<void> wait(int ms) = 0;

    // The process-wide delay on real timers.
    static Delay &system();
};

} // namespace peld
