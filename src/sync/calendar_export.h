#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <span>

namespace peld {

class Clock;
struct Vehicle;

// The due dates of the owned vehicles from today on, as an iCalendar file that calendar
// programs import: one all-day event per due date with display alarms 14 days and 1 day
// before. Event identifiers hold the vehicle's id and the kind of date but not the date
// itself, so importing a later export again moves the same events.
struct CalendarExport {
    int eventCount = 0;
    QString text;
};

// The calendar of `vehicles` (in the repository's order) on the owner's local `today`,
// stamped `nowUtc`; `domain` ends every event identifier. Lines are folded and ended by
// CR LF.
CalendarExport buildIcs(std::span<const Vehicle> vehicles, QDate today, const QDateTime &nowUtc,
                        const QString &domain);
// The same on `clock`'s today and now, with the build's calendar domain.
CalendarExport buildIcs(std::span<const Vehicle> vehicles, const Clock &clock);

// One content line folded at 75 octets of UTF-8: each continuation line begins with a
// space, and no character is split.
QString icsFold(const QString &line);
// A text value with backslashes, semicolons and commas escaped and line breaks as "\n".
QString icsEscape(const QString &text);

} // namespace peld
