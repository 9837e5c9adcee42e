#include "frame/preferences/auto_lock_setting.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString key = QStringLiteral("pref.autoLockMinutes");

} // namespace

QString autoLockLabel(int minutes)
{
    if (minutes == 1)
        return QStringLiteral("1 minute");
    return QStringLiteral("%1 minutes").arg(minutes);
}

AutoLockSetting::AutoLockSetting(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

AutoLockSetting &AutoLockSetting::instance()
{
    static AutoLockSetting setting;
    return setting;
}

void AutoLockSetting::set(int minutes)
{
    if (!isOneOf(autoLockChoices, minutes))
        return;
    minutes_ = minutes;
    announceAndWrite([minutes](SettingsStore &s) { s.setInteger(key, minutes); });
}

void AutoLockSetting::load()
{
    const SettingsStore *s = store();
    const std::optional<qint64> stored = s ? s->integer(key) : std::nullopt;
    minutes_ = stored && isOneOf(autoLockChoices, *stored) ? int(*stored) : defaultMinutes;
}

void AutoLockSetting::resetInMemory()
{
    minutes_ = defaultMinutes;
    announce();
}

} // namespace peld
