#include "frame/preferences/lead_times.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString legacyKey = QStringLiteral("notif_lead_days");

QString keyFor(ReminderType type) { return QStringLiteral("pref.lead.") + reminderTypeName(type); }

} // namespace

LeadTimes::LeadTimes(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

LeadTimes &LeadTimes::instance()
{
    static LeadTimes setting;
    return setting;
}

int LeadTimes::daysFor(ReminderType type) const
{
    const auto it = byType_.find(type);
    return it != byType_.end() ? it->second : fallbackDays_;
}

void LeadTimes::set(ReminderType type, int days)
{
    if (!isOneOf(leadDayChoices, days))
        return;
    byType_[type] = days;
    announceAndWrite([type, days](SettingsStore &s) { s.setInteger(keyFor(type), days); });
}

void LeadTimes::load()
{
    const SettingsStore *s = store();
    if (!s)
        return;
    const std::optional<qint64> legacy = s->integer(legacyKey);
    fallbackDays_ = legacy && isOneOf(leadDayChoices, *legacy) ? int(*legacy) : defaultDays;
    byType_.clear();
    for (ReminderType type : allReminderTypes) {
        const std::optional<qint64> days = s->integer(keyFor(type));
        if (days && isOneOf(leadDayChoices, *days))
            byType_[type] = int(*days);
    }
}

void LeadTimes::resetInMemory()
{
    byType_.clear();
    fallbackDays_ = defaultDays;
    announce();
}

} // namespace peld
