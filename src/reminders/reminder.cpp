#include "reminders/reminder.h"

#include "core/bidi_text.h"
#include "frame/format/due_colour.h"
#include "store/vehicle.h"

#include <algorithm>

namespace peld {

Reminder::Reminder(QString vehicleId, QString vehicleName, QString shownVehicleName, ReminderType type, QDateTime due)
    : vehicleId_(std::move(vehicleId)), vehicleName_(std::move(vehicleName)),
      shownVehicleName_(std::move(shownVehicleName)), type_(type), due_(std::move(due))
{
}

QString Reminder::key() const
{
    return vehicleId_ + QLatin1Char('|') + reminderTypeLabel(type_) + QLatin1Char('|')
           + due_.toUTC().toString(Qt::ISODateWithMs);
}

qint64 Reminder::daysUntil(const Clock &clock) const { return daysUntilDate(due_, clock); }

QString Reminder::whenText(const Clock &clock) const { return whenTextForDays(daysUntil(clock)); }

std::vector<Reminder> buildReminders(std::span<const Vehicle> vehicles)
{
    std::vector<Reminder> reminders;
    for (const Vehicle &v : vehicles) {
        if (!v.owned)
            continue;
        const QString name = v.make + QLatin1Char(' ') + v.model;
        const QString shown = isolatedLine(v.make) + QLatin1Char(' ') + isolatedLine(v.model);
        const std::pair<const std::optional<QDateTime> &, ReminderType> dates[] = {
            {v.motDue, ReminderType::mot},
            {v.taxDue, ReminderType::tax},
            {v.insuranceDue, ReminderType::insurance},
            {v.serviceDue, ReminderType::service},
        };
        for (const auto &[due, type] : dates)
            if (due)
                reminders.push_back(Reminder(v.id, name, shown, type, *due));
    }
    std::ranges::stable_sort(reminders, std::less<>(), &Reminder::due);
    return reminders;
}

qint64 daysUntilDate(const QDateTime &date, QDate today) { return daysUntil(date, today); }

qint64 daysUntilDate(const QDateTime &date, const Clock &clock) { return daysUntil(date, clock); }

QString whenTextForDays(qint64 days)
{
    if (days == 0)
        return QStringLiteral("due today");
    if (days == 1)
        return QStringLiteral("due tomorrow");
    if (days > 1)
        return QStringLiteral("due in %1 days").arg(days);
    const qint64 late = -days;
    return QStringLiteral("overdue by %1 %2").arg(late).arg(late == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

} // namespace peld
