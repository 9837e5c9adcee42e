#pragma once

#include "core/clock.h"

#include <QDateTime>

#include <chrono>
#include <optional>

namespace peld {

// Counts quick taps: `tap` answers true on the tap that completes `requiredTaps` taps,
// each within `window` of the one before. A slower tap starts a new run as its first.
class TapCounter {
public:
    explicit TapCounter(int requiredTaps = 5, std::chrono::milliseconds window = std::chrono::seconds(2))
        : requiredTaps_(requiredTaps), window_(window) {}

    bool tap(const QDateTime &now);
    bool tap(const Clock &clock) { return tap(clock.nowUtc()); }

    int requiredTaps() const { return requiredTaps_; }
    std::chrono::milliseconds window() const { return window_; }
    int count() const { return count_; }
    std::optional<QDateTime> lastTap() const { return lastTap_; }

private:
    int requiredTaps_;
    std::chrono::milliseconds window_;
    int count_ = 0;
    std::optional<QDateTime> lastTap_;
};

} // namespace peld
