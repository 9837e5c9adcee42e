#include "frame/preferences/update_preferences.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString enabledKey = QStringLiteral("pref.update.enabled");
const QString skipVersionKey = QStringLiteral("pref.update.skipVersion");

} // namespace

UpdatePreferences::UpdatePreferences(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

UpdatePreferences &UpdatePreferences::instance()
{
    static UpdatePreferences setting;
    return setting;
}

void UpdatePreferences::setEnabled(bool on)
{
    enabled_ = on;
    announceAndWrite([on](SettingsStore &s) { s.setFlag(enabledKey, on); });
}

void UpdatePreferences::load()
{
    SettingsStore *s = store();
    if (!s)
        return;
    enabled_ = s->flag(enabledKey).value_or(true);
    if (s->contains(skipVersionKey))
        s->remove(skipVersionKey);
}

void UpdatePreferences::resetInMemory()
{
    enabled_ = true;
    announce();
}

} // namespace peld
