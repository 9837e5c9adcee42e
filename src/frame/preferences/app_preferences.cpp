#include "frame/preferences/app_preferences.h"

namespace peld {

QList<PreferenceObject *> AppPreferences::all()
{
    return {&distance, &displayMode, &currency, &autoLock, &leadTimes, &reportDefaults, &sync, &updates};
}

void AppPreferences::useStore(SettingsStore *store)
{
    for (PreferenceObject *object : all())
        object->setStore(store);
}

void AppPreferences::loadAll()
{
    for (PreferenceObject *object : all())
        object->load();
}

void AppPreferences::resetAllInMemory()
{
    for (PreferenceObject *object : all())
        object->resetInMemory();
}

} // namespace peld
