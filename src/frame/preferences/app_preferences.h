#pragma once

#include "frame/preferences/auto_lock_setting.h"
#include "frame/preferences/currency_setting.h"
#include "frame/preferences/display_mode_setting.h"
#include "frame/preferences/distance_setting.h"
#include "frame/preferences/lead_times.h"
#include "frame/preferences/report_defaults.h"
#include "frame/preferences/sync_preferences.h"
#include "frame/preferences/update_preferences.h"

#include <QList>

namespace peld {

class PreferenceObject;
class SettingsStore;

// The owner's eight setting objects as one. Start-up keeps the process's set and hands
// it on; a test makes its own.
class AppPreferences {
public:
    AppPreferences() = default;
    AppPreferences(const AppPreferences &) = delete;
    AppPreferences &operator=(const AppPreferences &) = delete;

    DistanceSetting distance;
    DisplayModeSetting displayMode;
    CurrencySetting currency;
    AutoLockSetting autoLock;
    LeadTimes leadTimes;
    ReportDefaults reportDefaults;
    SyncPreferences sync;
    UpdatePreferences updates;

    // The objects in their fixed order: distance, display mode, currency, auto-lock,
    // lead times, report defaults, sync, update.
    QList<PreferenceObject *> all();

    // Gives every object the store to read and write (not owned; nothing means the
    // store could not be opened).
    void useStore(SettingsStore *store);

    // Loads every object in order, announcing nothing. Called once at start-up.
    void loadAll();

    // Puts every object back to its defaults in memory, each announcing once; the store
    // is not touched. Used after the store has been emptied by an erase.
    void resetAllInMemory();
};

} // namespace peld
