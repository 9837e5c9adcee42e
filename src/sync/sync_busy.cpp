#include "sync/sync_busy.h"

#include "core/errors.h"

namespace peld {

QString SyncBusy::refusalText() { return QStringLiteral("A sync is already running."); }

SyncBusy::Guard &SyncBusy::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        release();
        flag_ = std::exchange(other.flag_, nullptr);
    }
    return *this;
}

void SyncBusy::Guard::release()
{
    if (SyncBusy *flag = std::exchange(flag_, nullptr))
        flag->set(false);
}

SyncBusy::~SyncBusy() = default;

std::optional<SyncBusy::Guard> SyncBusy::tryAcquire()
{
    if (busy_)
        return std::nullopt;
    set(true);
    return Guard(this);
}

SyncBusy::Guard SyncBusy::acquire()
{
    std::optional<Guard> guard = tryAcquire();
    if (!guard)
        throw SyncError(refusalText());
    return std::move(*guard);
}

void SyncBusy::set(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT busyChanged(busy);
}

} // namespace peld
