/*
 * Keeps the two sync switches in memory over the settings store. Each setter announces and then
 * writes its own key. load() reads both without announcing, and resetInMemory() restores both
 * defaults before one announcement.
 */
#include "frame/preferences/sync_preferences.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

SyncPreferences::SyncPreferences(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

void SyncPreferences::setAuto(bool on)
{
    auto_ = on;
    announceAndWrite([on](SettingsStore &s) { preferenceKeys().syncAuto.save(s, on); });
}

void SyncPreferences::setWifiOnly(bool on)
{
    wifiOnly_ = on;
    announceAndWrite([on](SettingsStore &s) { preferenceKeys().syncWifiOnly.save(s, on); });
}

void SyncPreferences::load()
{
    const SettingsStore *s = store();
    // Without a store, this early return leaves both switches as they were in memory.
    if (!s)
        return;
    auto_ = preferenceKeys().syncAuto.load(*s);
    wifiOnly_ = preferenceKeys().syncWifiOnly.load(*s);
}

void SyncPreferences::resetInMemory()
{
    auto_ = preferenceKeys().syncAuto.fallback;
    wifiOnly_ = preferenceKeys().syncWifiOnly.fallback;
    announce();
}

} // namespace peld
