#include "frame/format/due_colour.h"

#include "store/insurance_rules.h"

namespace peld {

qint64 daysUntil(const QDateTime &due, QDate today) { return today.daysTo(calendarDayOf(due)); }

qint64 daysUntil(const QDateTime &due, const Clock &clock) { return daysUntil(due, clock.localToday()); }

DueColour dueColour(const QDateTime &due, int leadDays, const Clock &clock)
{
    if (!due.isValid())
        return DueColour::none;
    const qint64 days = daysUntil(due, clock);
    if (days < 0)
        return DueColour::red;
    if (days <= leadDays)
        return DueColour::orange;
    return DueColour::none;
}

DueColour dueColour(QDate due, int leadDays, const Clock &clock)
{
    if (!due.isValid())
        return DueColour::none;
    return dueColour(utcMidnight(due), leadDays, clock);
}

} // namespace peld
