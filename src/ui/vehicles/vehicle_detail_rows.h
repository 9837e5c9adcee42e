#pragma once

#include "core/reminder_type.h"
#include "frame/format/due_colour.h"
#include "store/vehicle.h"
#include "ui/services/shell_services.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace peld {

// The vehicle's own rows on its page: its details, then its due dates in their warning
// colours (or "No reminders set"), each part closed by a divider. Made again whenever the
// vehicle changes. With `openInsurance` the insurance row is one button that calls it.
class VehicleDetailRows final : public QWidget {
    Q_OBJECT

public:
    VehicleDetailRows(const ShellServices &services, const Vehicle &vehicle, std::function<void()> openInsurance,
                      QWidget *parent = nullptr);

    // The value shown in a row, by the field name of its column ("motDue"); null when the
    // row is absent. The label's object name is "value" and the capitalised field name
    // ("valueMotDue").
    QLabel *value(const QString &key) const { return values_.value(key); }
    // The warning colour of a due row, by its column's field name.
    DueColour dueColourOf(const QString &key) const { return colours_.value(key, DueColour::none); }
    QLabel *noReminders() const { return noReminders_; }

private:
    void addDetailRows(QVBoxLayout *column, const Vehicle &vehicle, const ShellServices &services);
    void addDueRows(QVBoxLayout *column, const Vehicle &vehicle, const ShellServices &services);
    // A row of the column whose field name is `key` ("motDue"), showing `label`; `row`
    // holds the row's parts (a plain widget when null).
    void addRow(QVBoxLayout *column, const QString &key, const QString &icon, const QString &label,
                const QString &value, bool valueBelow = false, QWidget *row = nullptr);
    void addDueRow(QVBoxLayout *column, const QString &key, const QString &icon, const QString &label,
                   const QDateTime &due, ReminderType type, const ShellServices &services,
                   bool opensInsurance = false);

    std::function<void()> openInsurance_;
    QLabel *noReminders_ = nullptr;
    // By the rows' field names.
    QHash<QString, QLabel *> values_;
    QHash<QString, DueColour> colours_;
};

} // namespace peld
