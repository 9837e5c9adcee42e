/*
 * Builds the one table of preference fields: for each key, its default and the functions that turn
 * stored text, integers and flags into typed values and back. Helpers make three shapes of field:
 * flags, numbers limited to a fixed list, and values stored by name. makeKeys() assembles them in
 * the order of the PreferenceKeys members, and preferenceKeys() builds the table once, on first
 * use. Per-type lead times and per-kind folders are made on each call, because their keys depend
 * on an argument.
 */
#include "frame/preferences/preference_keys.h"

#include "core/settings_store.h"
#include "frame/preferences/auto_lock_setting.h"
#include "frame/preferences/lead_times.h"

#include <algorithm>
#include <array>

namespace peld {

namespace {

PreferenceField<bool> flag(const char *key, bool fallback)
{
    // Every flag field differs only in key and default; reading and writing go through the store's
    // boolean calls.
    return {QString::fromLatin1(key), fallback,
            [](const SettingsStore &s, const QString &k) { return s.flag(k); },
            [](SettingsStore &s, const QString &k, const bool &on) { s.setFlag(k, on); }};
}

template <std::size_t N>
PreferenceField<int> choice(QString key, int fallback, const std::array<int, N> &choices)
{
    // The choices are captured by value, so the read function keeps its own copy of the list.
    return {std::move(key), fallback,
            [choices](const SettingsStore &s, const QString &k) -> std::optional<int> {
                const std::optional<qint64> stored = s.integer(k);
                // A stored number not in the list reads as nothing, so load() gives the default;
                // for example, 45 against {7, 14, 30, 60} gives the fallback. Writes are not
                // checked here.
                if (stored && std::find(choices.begin(), choices.end(), *stored) != choices.end())
                    return int(*stored);
                return std::nullopt;
            },
            [](SettingsStore &s, const QString &k, const int &value) { s.setInteger(k, value); }};
}

// A value stored as its name; `fromName` gives nothing for a name that is not allowed.
template <typename T>
PreferenceField<T> named(const char *key, T fallback, std::function<QString(const T &)> name,
                         std::function<std::optional<T>(const std::optional<QString> &)> fromName)
{
    // The store holds only the name. Reading passes the optional text straight to fromName, so a
    // missing key reaches it as nullopt.
    return {QString::fromLatin1(key), fallback,
            [fromName](const SettingsStore &s, const QString &k) { return fromName(s.text(k)); },
            [name](SettingsStore &s, const QString &k, const T &value) { s.setText(k, name(value)); }};
}

PreferenceKeys makeKeys()
{
    // Aggregate initialisation fills members in declaration order, so this list must follow the
    // field order of PreferenceKeys.
    return PreferenceKeys{
        choice(QStringLiteral("pref.autoLockMinutes"), AutoLockSetting::defaultMinutes, autoLockChoices),
        // An unknown or missing code reads as the first currency.
        named<Currency>(
            "pref.currency", currencies().first(), [](const Currency &c) { return c.code; },
            [](const std::optional<QString> &code) { return std::optional<Currency>(currencyFromCode(code)); }),
        named<DisplayMode>(
            "pref.displayMode", DisplayMode::light, [](const DisplayMode &m) { return displayModeName(m); },
            [](const std::optional<QString> &name) { return std::optional<DisplayMode>(displayModeFromName(name)); }),
        named<DistanceUnit>(
            "pref.distanceUnit", DistanceUnit::miles,
            [](const DistanceUnit &u) { return u == DistanceUnit::km ? QStringLiteral("km") : QStringLiteral("miles"); },
            [](const std::optional<QString> &name) {
                // Only the exact text km chooses kilometres; a missing key or any other text reads
                // as miles, never as nothing.
                return std::optional<DistanceUnit>(name == QStringLiteral("km") ? DistanceUnit::km : DistanceUnit::miles);
            }),
        choice(QStringLiteral("notif_lead_days"), LeadTimes::defaultDays, leadDayChoices),
        named<CostPeriod>(
            "pref.report.period", CostPeriod::last12Months, [](const CostPeriod &p) { return costPeriodName(p); },
            [](const std::optional<QString> &name) {
                // Unlike the other named fields, a missing key gives nothing here, so load() falls
                // back to last12Months.
                return name ? costPeriodFromName(*name) : std::optional<CostPeriod>();
            }),
        flag("pref.report.includeSold", false),
        flag("pref.report.insuranceCurrentOnly", true),
        flag("pref.sync.auto", false),
        flag("pref.sync.wifiOnly", true),
        flag("pref.update.enabled", true),
        QStringLiteral("pref.update.skipVersion"),
        PreferenceField<QByteArray>{
            QStringLiteral("window.geometry"), QByteArray(),
            [](const SettingsStore &s, const QString &k) -> std::optional<QByteArray> {
                const std::optional<QString> text = s.text(k);
                // Empty text counts as missing, so an empty geometry is never decoded.
                if (!text || text->isEmpty())
                    return std::nullopt;
                const auto decoded =
                    QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    return std::nullopt;
                return *decoded;
            },
            [](SettingsStore &s, const QString &k, const QByteArray &bytes) {
                // Latin-1 conversion is enough because Base64 output is plain ASCII.
                s.setText(k, QString::fromLatin1(bytes.toBase64()));
            }},
    };
}

} // namespace

PreferenceField<int> PreferenceKeys::leadDays(ReminderType type, int fallback) const
{
    // The key is pref.lead. followed by the type's name. The fallback is the caller's, so
    // LeadTimes can pass the legacy value when loading.
    return choice(QStringLiteral("pref.lead.") + reminderTypeName(type), fallback, leadDayChoices);
}

PreferenceField<QString> PreferenceKeys::lastFolder(const QString &kind) const
{
    // Stored as plain text with an empty default; folderFor() treats empty as nothing kept.
    return {QStringLiteral("pref.lastFolder.") + kind, QString(),
            [](const SettingsStore &s, const QString &k) { return s.text(k); },
            [](SettingsStore &s, const QString &k, const QString &folder) { s.setText(k, folder); }};
}

const PreferenceKeys &preferenceKeys()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe; later calls return the same table.
    static const PreferenceKeys keys = makeKeys();
    return keys;
}

} // namespace peld
