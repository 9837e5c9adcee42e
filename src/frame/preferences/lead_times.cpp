/*
 * Holds lead days per reminder type over a fallback taken from the legacy key. daysFor() looks in
 * the map first. load() rebuilds the map from the per-type keys, keeping only types with a valid
 * stored value.
 */
#include "frame/preferences/lead_times.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

LeadTimes::LeadTimes(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

int LeadTimes::daysFor(ReminderType type) const
{
    const auto it = byType_.find(type);
    return it != byType_.end() ? it->second : fallbackDays_;
}

void LeadTimes::set(ReminderType type, int days)
{
    // Values outside the choices are dropped before memory changes, so no announcement or write
    // follows them.
    if (!isOneOf(leadDayChoices, days))
        return;
    byType_[type] = days;
    announceAndWrite([type, days](SettingsStore &s) { preferenceKeys().leadDays(type, defaultDays).save(s, days); });
}

void LeadTimes::load()
{
    const SettingsStore *s = store();
    if (!s)
        return;
    const PreferenceKeys &keys = preferenceKeys();
    fallbackDays_ = keys.leadDaysLegacy.load(*s);
    byType_.clear();
    for (ReminderType type : allReminderTypes) {
        // Uses stored() rather than load(): a type with no valid value stays out of the map, so
        // daysFor() gives the legacy fallback for it.
        if (const std::optional<int> days = keys.leadDays(type, fallbackDays_).stored(*s))
            byType_[type] = *days;
    }
}

void LeadTimes::resetInMemory()
{
    byType_.clear();
    fallbackDays_ = defaultDays;
    announce();
}

} // namespace peld
