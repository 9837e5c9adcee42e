#pragma once

#include "core/clock.h"

#include <QTimeZone>

namespace peld::test {

// A clock that stands still until a test moves it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime nowUtc = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC))
        : now_(nowUtc.toUTC()) {}

    QDateTime nowUtc() const override { return now_; }
    QDate localToday() const override { return today_.isValid() ? today_ : now_.toLocalTime().date(); }
    qint64 monotonicMs() const override { return monotonic_; }

    void set(const QDateTime &nowUtc) { now_ = nowUtc.toUTC(); }
    // Overrides the local date (otherwise the machine's zone applied to `nowUtc`).
    void setLocalToday(QDate today) { today_ = today; }
    // Moves both the wall clock and the monotonic clock.
    void advanceMs(qint64 ms)
    {
        now_ = now_.addMSecs(ms);
        monotonic_ += ms;
    }

private:
    QDateTime now_;
    QDate today_;
    qint64 monotonic_ = 1'000'000;
};

} // namespace peld::test
