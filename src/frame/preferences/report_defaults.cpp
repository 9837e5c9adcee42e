#include "frame/preferences/report_defaults.h"

#include "core/settings_store.h"

namespace peld {

namespace {

const QString periodKey = QStringLiteral("pref.report.period");
const QString includeSoldKey = QStringLiteral("pref.report.includeSold");
const QString currentOnlyKey = QStringLiteral("pref.report.insuranceCurrentOnly");

} // namespace

ReportDefaults::ReportDefaults(SettingsStore *store, QObject *parent) : PreferenceObject(store, parent) {}

ReportDefaults &ReportDefaults::instance()
{
    static ReportDefaults setting;
    return setting;
}

void ReportDefaults::setPeriod(CostPeriod period)
{
    period_ = period;
    announceAndWrite([period](SettingsStore &s) { s.setText(periodKey, costPeriodName(period)); });
}

void ReportDefaults::setIncludeSold(bool include)
{
    includeSold_ = include;
    announceAndWrite([include](SettingsStore &s) { s.setFlag(includeSoldKey, include); });
}

void ReportDefaults::setInsuranceCurrentOnly(bool currentOnly)
{
    insuranceCurrentOnly_ = currentOnly;
    announceAndWrite([currentOnly](SettingsStore &s) { s.setFlag(currentOnlyKey, currentOnly); });
}

void ReportDefaults::load()
{
    const SettingsStore *s = store();
    if (!s)
        return;
    const std::optional<QString> name = s->text(periodKey);
    period_ = name ? costPeriodFromName(*name).value_or(CostPeriod::last12Months) : CostPeriod::last12Months;
    includeSold_ = s->flag(includeSoldKey).value_or(false);
    insuranceCurrentOnly_ = s->flag(currentOnlyKey).value_or(true);
}

void ReportDefaults::resetInMemory()
{
    period_ = CostPeriod::last12Months;
    includeSold_ = false;
    insuranceCurrentOnly_ = true;
    announce();
}

} // namespace peld
