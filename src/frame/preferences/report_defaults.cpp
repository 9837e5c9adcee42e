/*
 * Keeps the three report filter defaults in memory over the settings store. Each setter changes
 * its field, announces, then writes its own key. load() reads all three silently and does nothing
 * without a store. resetInMemory() takes every default from the key table and announces once.
 */
#include "frame/preferences/report_defaults.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

namespace peld {

ReportDefaults::ReportDefaults(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

void ReportDefaults::setPeriod(CostPeriod period)
{
    period_ = period;
    announceAndWrite([period](SettingsStore &s) { preferenceKeys().reportPeriod.save(s, period); });
}

void ReportDefaults::setIncludeSold(bool include)
{
    includeSold_ = include;
    announceAndWrite([include](SettingsStore &s) { preferenceKeys().reportIncludeSold.save(s, include); });
}

void ReportDefaults::setInsuranceCurrentOnly(bool currentOnly)
{
    insuranceCurrentOnly_ = currentOnly;
    announceAndWrite(
        [currentOnly](SettingsStore &s) { preferenceKeys().reportInsuranceCurrentOnly.save(s, currentOnly); });
}

void ReportDefaults::load()
{
    const SettingsStore *s = store();
    if (!s)
        return;
    const PreferenceKeys &keys = preferenceKeys();
    // Each field falls back on its own, so a bad stored period leaves the two flags unaffected.
    period_ = keys.reportPeriod.load(*s);
    includeSold_ = keys.reportIncludeSold.load(*s);
    insuranceCurrentOnly_ = keys.reportInsuranceCurrentOnly.load(*s);
}

void ReportDefaults::resetInMemory()
{
    const PreferenceKeys &keys = preferenceKeys();
    period_ = keys.reportPeriod.fallback;
    includeSold_ = keys.reportIncludeSold.fallback;
    insuranceCurrentOnly_ = keys.reportInsuranceCurrentOnly.fallback;
    // A single announcement follows all three resets, so listeners never see a half-reset state.
    announce();
}

} // namespace peld
