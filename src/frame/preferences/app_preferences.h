#pragma once

#include <QList>

namespace peld {

class PreferenceObject;
class SettingsStore;

// The eight process-wide setting objects as one.
class AppPreferences {
public:
    // The objects in their fixed order: distance, display mode, currency, auto-lock,
    // lead times, report defaults, sync, update.
    static QList<PreferenceObject *> all();

    // Gives every object the store to read and write (not owned; nothing means the
    // store could not be opened).
    static void useStore(SettingsStore *store);

    // Loads every object in order, announcing nothing. Called once at start-up.
    static void loadAll();

    // Puts every object back to its defaults in memory, each announcing once; the store
    // is not touched. Used after the store has been emptied by an erase.
    static void resetAllInMemory();
};

} // namespace peld
