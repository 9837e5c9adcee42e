#include "core/cost_period.h"

namespace peld {

QString costPeriodName(CostPeriod period)
{
    switch (period) {
    case CostPeriod::last12Months: return QStringLiteral("last12Months");
    case CostPeriod::thisYear: return QStringLiteral("thisYear");
    case CostPeriod::allTime: return QStringLiteral("allTime");
    }
    Q_UNREACHABLE();
    return {};
}

QString costPeriodLabel(CostPeriod period)
{
    switch (period) {
    case CostPeriod::last12Months: return QStringLiteral("Last 12 months");
    case CostPeriod::thisYear: return QStringLiteral("This calendar year");
    case CostPeriod::allTime: return QStringLiteral("All time");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<CostPeriod> costPeriodFromName(const QString &name)
{
    for (CostPeriod p : allCostPeriods)
        if (costPeriodName(p) == name)
            return p;
    return std::nullopt;
}

} // namespace peld
