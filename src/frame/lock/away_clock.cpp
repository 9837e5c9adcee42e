#include "frame/lock/away_clock.h"

#include "core/clock.h"

namespace peld {

std::optional<qint64> AwayClock::note(AppLifecycle event)
{
    switch (event) {
    case AppLifecycle::inactive:
    case AppLifecycle::hidden:
    case AppLifecycle::paused:
        if (!since_)
            since_ = clock_.monotonicMs();
        return std::nullopt;
    case AppLifecycle::resumed: {
        const std::optional<qint64> since = std::exchange(since_, std::nullopt);
        if (!since)
            return std::nullopt;
        return clock_.monotonicMs() - *since;
    }
    case AppLifecycle::detached:
        break;
    }
    return std::nullopt;
}

bool AwayClock::awayTooLong(qint64 awayMs, std::chrono::minutes delay)
{
    return awayMs > std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
}

} // namespace peld
