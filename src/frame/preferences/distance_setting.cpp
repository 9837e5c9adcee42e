/*
 * Keeps the chosen distance unit in memory over the settings store. set() announces and then
 * writes, load() reads silently and keeps memory when there is no store, and resetInMemory()
 * restores the key's default.
 */
#include "frame/preferences/distance_setting.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

DistanceSetting::DistanceSetting(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

void DistanceSetting::set(DistanceUnit unit)
{
    unit_ = unit;
    announceAndWrite([unit](SettingsStore &s) { preferenceKeys().distanceUnit.save(s, unit); });
}

void DistanceSetting::load()
{
    if (SettingsStore *s = store())
        unit_ = preferenceKeys().distanceUnit.load(*s);
}

void DistanceSetting::resetInMemory()
{
    unit_ = preferenceKeys().distanceUnit.fallback;
    announce();
}

} // namespace peld
