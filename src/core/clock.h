#pragma once

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>

namespace peld {

// Time as the application sees it. Passed in rather than read from globals so tests can
// fix it.
class Clock {
public:
    virtual ~Clock() = default;
    // The current instant in UTC.
    virtual QDateTime nowUtc() const = 0;
    // The owner's local calendar date.
    virtual QDate localToday() const = 0;
    // Milliseconds on a monotonic clock (unaffected by changes to the wall clock).
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    QDateTime nowUtc() const override;
    QDate localToday() const override;
    qint64 monotonicMs() const override;

    // The process-wide system clock.
    static const Clock &instance();

private:
    QElapsedTimer monotonic_;
};

// What a clock said at one moment, kept by value: work handed to another thread reads
// this rather than a clock that may be gone before it ends.
class ClockReading final : public Clock {
public:
    explicit ClockReading(const Clock &clock)
        : now_(clock.nowUtc()), today_(clock.localToday()), monotonicMs_(clock.monotonicMs()) {}
    QDateTime nowUtc() const override { return now_; }
    QDate localToday() const override { return today_; }
    qint64 monotonicMs() const override { return monotonicMs_; }

private:
    QDateTime now_;
    QDate today_;
    qint64 monotonicMs_;
};

// Midnight UTC of a calendar date: how calendar dates are held.
QDateTime utcMidnight(QDate date);

// An instant truncated to whole seconds, in UTC.
QDateTime toWholeSecondsUtc(const QDateTime &instant);

} // namespace peld
