#include "frame/app_preferences.h"

#include "frame/auto_lock_setting.h"
#include "frame/currency_setting.h"
#include "frame/display_mode_setting.h"
#include "frame/distance_setting.h"
#include "frame/lead_times.h"
#include "frame/report_defaults.h"
#include "frame/sync_preferences.h"
#include "frame/update_preferences.h"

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
