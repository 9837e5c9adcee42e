#include "ui/reminders/reminder_list_model.h"

#include "frame/format/date_format.h"
#include "frame/preferences/lead_times.h"
#include "ui/common/record_text.h"

namespace peld {

ReminderListModel::ReminderListModel(const Clock &clock, const LeadTimes *leadTimes, QObject *parent)
    : QAbstractListModel(parent), clock_(clock), leadTimes_(leadTimes)
{
}

void ReminderListModel::setReminders(std::vector<Reminder> reminders)
{
    beginResetModel();
    reminders_ = std::move(reminders);
    endResetModel();
}

int ReminderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(reminders_.size());
}

Qt::ItemFlags ReminderListModel::flags(const QModelIndex &index) const
{
    // Rows only show; a click does nothing, but the keyboard can still move along them.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString ReminderListModel::subtitle(const QString &vehicle, const QString &when)
{
    return vehicle + QStringLiteral("  -  ") + when;
}

QString ReminderListModel::whenWithStatus(const Reminder &r) const
{
    // Within the lead time the row is orange; the words say it too. A date passed or due
    // today says so in its own words already.
    const QString when = r.whenText(clock_);
    const int leadDays = leadTimes_ ? leadTimes_->daysFor(r.type()) : LeadTimes::defaultDays;
    if (dueColour(r.due(), leadDays, clock_) == DueColour::orange && daysUntil(r.due(), clock_) > 0)
        return tr("%1, due soon").arg(when);
    return when;
}

QVariant ReminderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Reminder &r = reminders_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return reminderTypeLabel(r.type());
    case subtitleRole:
        return subtitle(r.shownVehicleName(), r.whenText(clock_));
    case vehicleRole:
        return r.shownVehicleName();
    case whenRole:
        return r.whenText(clock_);
    case dateRole:
        return formatDate(r.due());
    case dueColourRole:
        return int(dueColour(r.due(), leadTimes_ ? leadTimes_->daysFor(r.type()) : LeadTimes::defaultDays, clock_));
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3, %4")
            .arg(reminderTypeLabel(r.type()), r.shownVehicleName(), whenWithStatus(r), formatDate(r.due()));
    default:
        return {};
    }
}

} // namespace peld
