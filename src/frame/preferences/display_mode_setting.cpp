/*
 * Converts display modes to and from their stored names and keeps the chosen mode as an observable
 * setting. set() changes memory, announces, then writes through the shared preference key. load()
 * reads without announcing, and resetInMemory() restores the key's default and announces.
 */
#include "frame/preferences/display_mode_setting.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

QString displayModeName(DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::light: return QStringLiteral("light");
    case DisplayMode::dark: return QStringLiteral("dark");
    case DisplayMode::system: return QStringLiteral("system");
    }
    // Reached only when `mode` holds a value outside the three enumerators, which then gets the
    // same name as light.
    return QStringLiteral("light");
}

DisplayMode displayModeFromName(const std::optional<QString> &name)
{
    for (DisplayMode mode : {DisplayMode::light, DisplayMode::dark, DisplayMode::system}) {
        // A missing name (nullopt) compares unequal to every name, so it ends at light, as does
        // any text that matches no name exactly.
        if (name == displayModeName(mode))
            return mode;
    }
    return DisplayMode::light;
}

DisplayModeSetting::DisplayModeSetting(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

void DisplayModeSetting::set(DisplayMode mode)
{
    mode_ = mode;
    announceAndWrite([mode](SettingsStore &s) { preferenceKeys().displayMode.save(s, mode); });
}

void DisplayModeSetting::load()
{
    if (SettingsStore *s = store())
        mode_ = preferenceKeys().displayMode.load(*s);
}

void DisplayModeSetting::resetInMemory()
{
    mode_ = preferenceKeys().displayMode.fallback;
    announce();
}

} // namespace peld
