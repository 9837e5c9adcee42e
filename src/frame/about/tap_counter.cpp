#include "frame/about/tap_counter.h"

#include <cstdlib>

namespace peld {

bool TapCounter::tap(const QDateTime &now)
{
    // A gap of exactly the window still counts as quick.
    if (!lastTap_ || std::llabs(lastTap_->msecsTo(now)) > window_.count())
        count_ = 0;
    lastTap_ = now;
    ++count_;
    if (count_ < requiredTaps_)
        return false;
    count_ = 0;
    lastTap_.reset();
    return true;
}

} // namespace peld
