#pragma once

#include "core/clock.h"
#include "core/reminder_type.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <span>
#include <vector>

namespace peld {

struct Vehicle;

// One due date of one owned vehicle. Made only by buildReminders.
class Reminder {
public:
    const QString &vehicleId() const { return vehicleId_; }
    // Make, one space, model (the space is there even when the model is empty).
    const QString &vehicleName() const { return vehicleName_; }
    // The name as screens and notifications set it beside their own words: make and model
    // each on one line and isolated, so neither can turn the other or the words after.
    const QString &shownVehicleName() const { return shownVehicleName_; }
    ReminderType type() const { return type_; }
    // The date exactly as stored on the vehicle.
    const QDateTime &due() const { return due_; }

    // Vehicle id, "|", the type's label, "|", the due instant in UTC with milliseconds:
    // "v1|MOT|2026-03-01T00:00:00.000Z". Stable across runs and devices; it changes only
    // with the id, the label or the date.
    QString key() const;
    // daysUntilDate of the due date, today by `clock`.
    qint64 daysUntil(const Clock &clock) const;
    // whenTextForDays of daysUntil.
    QString whenText(const Clock &clock) const;

    friend bool operator==(const Reminder &, const Reminder &) = default;

private:
    Reminder(QString vehicleId, QString vehicleName, QString shownVehicleName, ReminderType type, QDateTime due);
    friend std::vector<Reminder> buildReminders(std::span<const Vehicle> vehicles);

    QString vehicleId_;
    QString vehicleName_;
    QString shownVehicleName_;
    ReminderType type_;
    QDateTime due_;
};

// For each owned vehicle in the given order its MOT, tax, insurance and service dates
// that are set, then sorted by due instant; equal instants keep that order.
std::vector<Reminder> buildReminders(std::span<const Vehicle> vehicles);

// Whole days from `today` to the UTC calendar day of `date`; negative once passed. Both
// are taken as calendar days, so no time of day or summer-time change can shift it.
qint64 daysUntilDate(const QDateTime &date, QDate today);
// The same with the owner's local today from `clock`.
qint64 daysUntilDate(const QDateTime &date, const Clock &clock);

// "due today", "due tomorrow", "due in 5 days", "overdue by 1 day", "overdue by 3 days".
QString whenTextForDays(qint64 days);

} // namespace peld
