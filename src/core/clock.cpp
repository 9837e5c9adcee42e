#include "core/clock.h"

#include <QTimeZone>

namespace peld {

SystemClock::SystemClock() { monotonic_.start(); }

QDateTime SystemClock::nowUtc() const { return QDateTime::currentDateTimeUtc(); }

QDate SystemClock::localToday() const { return QDate::currentDate(); }

qint64 SystemClock::monotonicMs() const { return monotonic_.elapsed(); }

const Clock &SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

QDateTime utcMidnight(QDate date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

QDateTime toWholeSecondsUtc(const QDateTime &instant)
{
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Truncate toward zero, also before the epoch.
    const qint64 secs = ms / 1000;
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

} // namespace peld
