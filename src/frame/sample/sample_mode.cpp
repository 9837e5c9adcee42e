/*
 * Holds the sample-mode flag and signals only when it flips.
 */
#include "frame/sample/sample_mode.h"

namespace peld {

void SampleMode::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    Q_EMIT changed(active_);
}

} // namespace peld
