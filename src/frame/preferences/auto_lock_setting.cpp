#include "frame/preferences/auto_lock_setting.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

QString autoLockLabel(int minutes)
{
    if (minutes == 1)
        return QStringLiteral("1 minute");
    return QStringLiteral("%1 minutes").arg(minutes);
}

AutoLockSetting::AutoLockSetting(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

void AutoLockSetting::set(int minutes)
{
    if (!isOneOf(autoLockChoices, minutes))
        return;
    minutes_ = minutes;
    announceAndWrite([minutes](SettingsStore &s) { preferenceKeys().autoLockMinutes.save(s, minutes); });
}

void AutoLockSetting::load()
{
    const SettingsStore *s = store();
    minutes_ = s ? preferenceKeys().autoLockMinutes.load(*s) : defaultMinutes;
}

void AutoLockSetting::resetInMemory()
{
    minutes_ = defaultMinutes;
    announce();
}

} // namespace peld
