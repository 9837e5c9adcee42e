#pragma once

#include "core/cost_period.h"
#include "core/currency.h"
#include "core/reminder_type.h"
#include "frame/preferences/display_mode_setting.h"
#include "frame/preferences/distance_setting.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace peld {

class SettingsStore;

// One stored preference: its key, its default, and how its value is stored. `read` gives
// nothing when the key is missing or holds a value that is not allowed (the wrong type, a
// number outside the choices, an unknown name); the value is then the default.
template <typename T>
struct PreferenceField {
    QString key;
    T fallback;
    std::function<std::optional<T>(const SettingsStore &, const QString &key)> read;
    std::function<void(SettingsStore &, const QString &key, const T &value)> write;

    std::optional<T> stored(const SettingsStore &store) const { return read(store, key); }
    T load(const SettingsStore &store) const { return stored(store).value_or(fallback); }
    void save(SettingsStore &store, const T &value) const { write(store, key, value); }
};

// Every preference of the preference objects, described once.
struct PreferenceKeys {
    PreferenceField<int> autoLockMinutes;       // one of autoLockChoices
    PreferenceField<Currency> currency;         // a currency code
    PreferenceField<DisplayMode> displayMode;   // "light", "dark" or "system"
    PreferenceField<DistanceUnit> distanceUnit; // "km", anything else is miles
    PreferenceField<int> leadDaysLegacy;        // the one lead time before it was kept per type
    PreferenceField<CostPeriod> reportPeriod;
    PreferenceField<bool> reportIncludeSold;
    PreferenceField<bool> reportInsuranceCurrentOnly;
    PreferenceField<bool> syncAuto;
    PreferenceField<bool> syncWifiOnly;
    PreferenceField<bool> updateEnabled;
    QString updateSkipVersionLegacy; // no longer used: removed on load
    // The main window's size, place and maximised state as the window toolkit saves them,
    // kept as Base64 text; nothing when missing or not Base64.
    PreferenceField<QByteArray> windowGeometry;

    // The lead time of one reminder type (one of leadDayChoices; the default is the legacy
    // lead time).
    PreferenceField<int> leadDays(ReminderType type, int fallback) const;

    // The folder a file dialog for one kind of file last went to ("csv", "photos"...);
    // none before the first time.
    PreferenceField<QString> lastFolder(const QString &kind) const;
};

const PreferenceKeys &preferenceKeys();

} // namespace peld
