#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace peld {

class Clock;

// What the window system reports about the application. Inactive (another application in
// front, the screen locked), hidden and paused all mean the owner is away; detached
// changes nothing.
enum class AppLifecycle { hidden, paused, resumed, inactive, detached };

// How long the application was away: from the moment it stopped being active (the first
// inactive, hide or pause since the last return) to the next return, on the clock's
// monotonic time (a change of the wall clock does not count). The owner is told that
// another app in front or the screen off counts as away, so it does.
class AwayClock {
public:
    explicit AwayClock(const Clock &clock) : clock_(clock) {}

    // Inactive, hidden and paused start the clock unless it already runs; resumed stops it
    // and gives the milliseconds away (nothing when it was not running).
    std::optional<qint64> note(AppLifecycle event);

    // Away strictly longer than the auto-lock delay; exactly the delay is not too long.
    static bool awayTooLong(qint64 awayMs, std::chrono::minutes delay);

private:
    const Clock &clock_;
    std::optional<qint64> since_;
};

} // namespace peld
