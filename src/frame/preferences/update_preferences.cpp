/*
 * Keeps the update-check switch over the settings store and, on each load, deletes the older
 * skip-version key if it is present.
 */
#include "frame/preferences/update_preferences.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

UpdatePreferences::UpdatePreferences(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

void UpdatePreferences::setEnabled(bool on)
{
    enabled_ = on;
    announceAndWrite([on](SettingsStore &s) { preferenceKeys().updateEnabled.save(s, on); });
}

void UpdatePreferences::load()
{
    SettingsStore *s = store();
    if (!s)
        return;
    enabled_ = preferenceKeys().updateEnabled.load(*s);
    // The key is removed only when present, so a store that lacks it is not written to by load().
    if (s->contains(preferenceKeys().updateSkipVersionLegacy))
        s->remove(preferenceKeys().updateSkipVersionLegacy);
}

void UpdatePreferences::resetInMemory()
{
    enabled_ = preferenceKeys().updateEnabled.fallback;
    announce();
}

} // namespace peld
