#include "sync/calendar_export.h"

#include "build_config.h"
#include "core/clock.h"
#include "reminders/reminder.h"
#include "frame/format/registration_format.h"
#include "store/vehicle.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

namespace peld {

namespace {

QString date8(const QDateTime &instant) { return instant.toUTC().date().toString(QStringLiteral("yyyyMMdd")); }

QString stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Ids made here are UUIDs. An id that came from elsewhere (a sync file) and is not one
// could carry a line break or a colon into the identifier, so it is replaced by a UUID
// derived from it: the same id always gives the same identifier.
QString safeVehicleId(const QString &id)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (uuid.match(id).hasMatch())
        return id;
    static const QUuid space = QUuid::fromString(QStringLiteral("{6b1f3c2e-3d0a-4c55-9a57-2f64f0c1d7e1}"));
    return QUuid::createUuidV5(space, id).toString(QUuid::WithoutBraces);
}

QString eventUid(const Reminder &reminder, const QString &domain)
{
    const QString kind = reminderTypeLabel(reminder.type()).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("UID:peld-%1-%2@%3").arg(safeVehicleId(reminder.vehicleId()), kind, domain);
}

} // namespace

QString icsEscape(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char(';'), QLatin1String("\\;"));
    escaped.replace(QLatin1Char(','), QLatin1String("\\,"));
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return escaped;
}

QString icsFold(const QString &line)
{
    constexpr qsizetype limit = 75;
    if (line.toUtf8().size() <= limit)
        return line;
    QString folded;
    qsizetype octets = 0;
    for (qsizetype i = 0; i < line.size();) {
        // A surrogate pair is one character.
        const qsizetype width =
            line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(line).mid(i, width);
        const qsizetype length = character.toUtf8().size();
        if (octets + length > limit) {
            folded += QLatin1String("\r\n ");
            octets = 1;
        }
        folded += character;
        octets += length;
        i += width;
    }
    return folded;
}

CalendarExport buildIcs(std::span<const Vehicle> vehicles, QDate today, const QDateTime &nowUtc,
                        const QString &domain)
{
    QHash<QString, QString> registrations;
    for (const Vehicle &vehicle : vehicles) {
        if (!registrations.contains(vehicle.id))
            registrations.insert(vehicle.id, regOrNoReg(vehicle.registration));
    }

    QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"),       QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Orvelle//PELD//EN"), QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),        QStringLiteral("X-WR-CALNAME:PELD due dates"),
    };
    const QString dtStamp = QStringLiteral("DTSTAMP:") + stamp(nowUtc);
    const QString description = QStringLiteral("DESCRIPTION:") + icsEscape(QStringLiteral("Added from PELD (Peldarium)."));
    int count = 0;
    for (const Reminder &reminder : buildReminders(vehicles)) {
        if (daysUntilDate(reminder.due(), today) < 0)
            continue;
        ++count;
        QString summary = reminderTypeLabel(reminder.type()) + QStringLiteral(" due - ") + reminder.vehicleName();
        const QString registration = registrations.value(reminder.vehicleId());
        if (!registration.isEmpty())
            summary += QStringLiteral(" (%1)").arg(registration);
        const QString escaped = icsEscape(summary);
        const QDateTime dueDay = utcMidnight(reminder.due().toUTC().date());
        lines << QStringLiteral("BEGIN:VEVENT") << eventUid(reminder, domain) << dtStamp
              << QStringLiteral("DTSTART;VALUE=DATE:") + date8(dueDay)
              << QStringLiteral("DTEND;VALUE=DATE:") + date8(dueDay.addDays(1)) << QStringLiteral("SUMMARY:") + escaped
              << description << QStringLiteral("TRANSP:TRANSPARENT");
        for (const char *trigger : {"-P14D", "-P1D"}) {
            lines << QStringLiteral("BEGIN:VALARM") << QStringLiteral("ACTION:DISPLAY")
                  << QStringLiteral("DESCRIPTION:") + escaped << QStringLiteral("TRIGGER:") + QLatin1String(trigger)
                  << QStringLiteral("END:VALARM");
        }
        lines << QStringLiteral("END:VEVENT");
    }
    lines << QStringLiteral("END:VCALENDAR");

    QString text;
    for (const QString &line : lines)
        text += icsFold(line) + QLatin1String("\r\n");
    return {count, text};
}

CalendarExport buildIcs(std::span<const Vehicle> vehicles, const Clock &clock)
{
    const QDateTime now = clock.nowUtc();
    return buildIcs(vehicles, clock.localToday(), now, QString::fromUtf8(build::calendarDomain));
}

} // namespace peld
