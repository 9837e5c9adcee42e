#include "frame/preferences/app_preferences.h"

#include "frame/preferences/auto_lock_setting.h"
#include "frame/preferences/currency_setting.h"
#include "frame/preferences/display_mode_setting.h"
#include "frame/preferences/distance_setting.h"
#include "frame/preferences/lead_times.h"
#include "frame/preferences/report_defaults.h"
#include "frame/preferences/sync_preferences.h"
#include "frame/preferences/update_preferences.h"

namespace peld {

QList<PreferenceObject *> AppPreferences::all()
{
    return {&DistanceSetting::instance(), &DisplayModeSetting::instance(), &CurrencySetting::instance(),
            &AutoLockSetting::instance(), &LeadTimes::instance(),          &ReportDefaults::instance(),
            &SyncPreferences::instance(), &UpdatePreferences::instance()};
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
