/*
 * Declares the setting that holds the reports' starting period and its two filter flags.
 */
#pragma once

#include "core/cost_period.h"
#include "frame/preferences/preference_object.h"

namespace peld {

// The reports' starting filters ("pref.report.period", "pref.report.includeSold",
// "pref.report.insuranceCurrentOnly").
class ReportDefaults final : public PreferenceObject {
    Q_OBJECT

public:
    explicit ReportDefaults(SettingsStore *store = nullptr, QObject *parent = nullptr);

    CostPeriod period() const { return period_; }
    bool includeSold() const { return includeSold_; }
    bool insuranceCurrentOnly() const { return insuranceCurrentOnly_; }

    void setPeriod(CostPeriod period);
    void setIncludeSold(bool include);
    void setInsuranceCurrentOnly(bool currentOnly);

    void load() override;
    void resetInMemory() override;

private:
    // These member defaults match the key table's fallbacks, so an object that never loads shows
    // the same values as one loading an empty store.
    CostPeriod period_ = CostPeriod::last12Months;
    bool includeSold_ = false;
    bool insuranceCurrentOnly_ = true;
};

} // namespace peld
