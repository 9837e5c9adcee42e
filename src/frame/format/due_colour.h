#pragma once

#include "core/clock.h"

#include <QDate>
#include <QDateTime>

namespace peld {

// How a due date is marked: red once it has passed, orange while it lies within the
// lead time (today included), otherwise in the usual text colour. The theme gives the
// shade.
enum class DueColour { none, orange, red };

// Whole days from `today` to the calendar day of `due` (its UTC date, as calendar dates
// are held); negative once passed. Calendar days on both sides, so no time of day or
// summer-time change can shift the count.
qint64 daysUntil(const QDateTime &due, QDate today);
// The same from the owner's local today by `clock`: the day the reminders count from too.
qint64 daysUntil(const QDateTime &due, const Clock &clock);

DueColour dueColour(const QDateTime &due, int leadDays, const Clock &clock);
DueColour dueColour(QDate due, int leadDays, const Clock &clock);

} // namespace peld
