#include "frame/preferences/sync_preferences.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString autoKey = QStringLiteral("pref.sync.auto");
const QString wifiOnlyKey = QStringLiteral("pref.sync.wifiOnly");

} // namespace

SyncPreferences::SyncPreferences(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

SyncPreferences &SyncPreferences::instance()
{
    static SyncPreferences setting;
    return setting;
}

void SyncPreferences::setAuto(bool on)
{
    auto_ = on;
    announceAndWrite([on](SettingsStore &s) { s.setFlag(autoKey, on); });
}

void SyncPreferences::setWifiOnly(bool on)
{
    wifiOnly_ = on;
    announceAndWrite([on](SettingsStore &s) { s.setFlag(wifiOnlyKey, on); });
}

void SyncPreferences::load()
{
    const SettingsStore *s = store();
    if (!s)
        return;
    auto_ = s->flag(autoKey).value_or(false);
    wifiOnly_ = s->flag(wifiOnlyKey).value_or(true);
}

void SyncPreferences::resetInMemory()
{
    auto_ = false;
    wifiOnly_ = true;
    announce();
}

} // namespace peld
