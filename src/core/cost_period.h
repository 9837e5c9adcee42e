#pragma once

#include <QString>

#include <array>
#include <optional>

namespace peld {

// The running-costs periods, in their fixed order.
enum class CostPeriod { last12Months, thisYear, allTime };

inline constexpr std::array<CostPeriod, 3> allCostPeriods{
    CostPeriod::last12Months, CostPeriod::thisYear, CostPeriod::allTime};

// "last12Months", "thisYear", "allTime": the stored name.
QString costPeriodName(CostPeriod period);
// "Last 12 months", "This calendar year", "All time".
QString costPeriodLabel(CostPeriod period);
std::optional<CostPeriod> costPeriodFromName(const QString &name);

} // namespace peld
