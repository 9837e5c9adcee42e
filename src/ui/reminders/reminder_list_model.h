#pragma once

#include "reminders/reminder.h"
#include "frame/format/due_colour.h"

#include <QAbstractListModel>

#include <vector>

namespace peld {

class Clock;
class LeadTimes;

// The due dates of the Reminders screen, one row per reminder in the order given. The
// day counts and due colours are worked out whenever a row is read, so every redraw (a
// new list, a new theme or lead time) shows today's.
class ReminderListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        subtitleRole = Qt::UserRole + 1, // vehicle name, "  -  ", when it is due
        dateRole,                        // "d MMM yyyy"
        dueColourRole,                   // DueColour as an int
        vehicleRole,                     // the vehicle name, isolated (record_text.h)
        whenRole,                        // when it is due: "due in 10 days"
    };

    // The due colours follow `leadTimes` (the defaults when absent).
    explicit ReminderListModel(const Clock &clock, const LeadTimes *leadTimes = nullptr, QObject *parent = nullptr);

    void setReminders(std::vector<Reminder> reminders);

    int rowCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the kind's label; AccessibleTextRole: the whole row in words, with
    // ", due soon" within the lead time (shown by the row's colour and bold date).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A row's second line: the vehicle, "  -  ", when it is due.
    static QString subtitle(const QString &vehicle, const QString &when);

private:
    QString whenWithStatus(const Reminder &r) const;

    const Clock &clock_;
    const LeadTimes *leadTimes_;
    std::vector<Reminder> reminders_;
};

} // namespace peld
