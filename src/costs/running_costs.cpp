/*
 * Totals one vehicle's running costs over a calendar period. periodRange turns the period into an
 * inclusive day range ending today. costsOver keeps the vehicle's fuel and service records whose
 * day falls in that range, splits their costs by kind and counts the uncosted ones. It adds each
 * of the vehicle's insurance policies pro rata by the days it overlaps the range. Both costsFor
 * overloads share that template, one over records and one over pointers.
 */
#include "costs/running_costs.h"

#include "store/insurance_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace peld {

namespace {

// days x annual cost / 365, rounded to the nearest penny, halves away from zero (365 is
// odd, so an exact product has no halves). A product beyond 64 bits, from an absurd date
// or cost, is worked out in extended precision and saturates.
qint64 shareOfYear(qint64 days, qint64 annualPence)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(days, annualPence, &product)) {
        const long double share = std::round(static_cast<long double>(days) * annualPence / 365.0L);
        constexpr auto highest = static_cast<long double>(std::numeric_limits<qint64>::max());
        return share >= highest ? std::numeric_limits<qint64>::max()
             : share <= -highest ? std::numeric_limits<qint64>::min()
                                 : static_cast<qint64>(share);
    }
    // Division truncates toward zero and the remainder keeps the product's sign, so the two tests
    // round halves away from zero either way: 1 day of 100000 pence is 273 x 365 + 355, and 710 >=
    // 365 makes it 274.
    qint64 quotient = product / 365;
    const qint64 remainder = product % 365;
    if (remainder * 2 >= 365)
        ++quotient;
    else if (remainder * 2 <= -365)
        --quotient;
    return quotient;
}

bool inRange(QDate day, const CostRange &range)
{
    return !(range.startDay && day < *range.startDay) && day <= range.endDay;
}

} // namespace

CostRange periodRange(CostPeriod period, QDate today)
{
    switch (period) {
    case CostPeriod::allTime:
        return {today, std::nullopt};
    case CostPeriod::thisYear:
        return {today, QDate(today.year(), 1, 1)};
    case CostPeriod::last12Months: {
        // Built by hand: QDate::addYears would move 29 February to 28 February.
        QDate yearBefore(today.year() - 1, today.month(), today.day());
        if (!yearBefore.isValid())
            yearBefore = QDate(today.year() - 1, today.month() + 1, 1);
        return {today, yearBefore.addDays(1)};
    }
    }
    Q_UNREACHABLE();
    return {today, std::nullopt};
}

std::optional<qint64> insuranceShare(const InsurancePolicyRecord &policy, const std::optional<QDate> &startDay,
                                     QDate endDay)
{
    if (!policy.annualCostPence)
        return std::nullopt;
    QDate s = calendarDayOf(policy.startDate);
    QDate e = calendarDayOf(policy.endDate);
    if (!s.isValid() || !e.isValid() || !endDay.isValid())
        return 0;
    if (startDay && *startDay > s)
        s = *startDay;
    if (endDay < e)
        e = endDay;
    if (e < s)
        return 0;
    // Inclusive count: a year-long policy clipped to a ten-day range gives 10 days, and an annual
    // 36500 pence makes 1000.
    const qint64 days = s.daysTo(e) + 1;
    return shareOfYear(days, *policy.annualCostPence);
}

namespace {

// These overloads let costsOver read the same fields whether the lists hold records or pointers to
// them.
template <typename T>
const T &recordOf(const T &record) { return record; }
template <typename T>
const T &recordOf(const T *record) { return *record; }

template <typename FuelList, typename PolicyList, typename ServiceList>
VehicleCosts costsOver(const Vehicle &vehicle, const FuelList &fuel, QDate today, CostPeriod period,
                       const PolicyList &policies, const ServiceList &services)
{
    const CostRange range = periodRange(period, today);
    VehicleCosts costs;
    costs.vehicle = vehicle;
    std::optional<qint64> lowest;
    std::optional<qint64> highest;
    int readings = 0;
    const auto addReading = [&](const std::optional<qint64> &mileage) {
        if (!mileage)
            return;
        ++readings;
        lowest = lowest ? std::min(*lowest, *mileage) : *mileage;
        highest = highest ? std::max(*highest, *mileage) : *mileage;
    };

    for (const auto &item : fuel) {
        const FuelRecord &f = recordOf(item);
        // Records are matched to the range by the day calendarDayOf gives for their date, not by
        // the instant.
        if (f.vehicleId != vehicle.id || !inRange(calendarDayOf(f.date), range))
            continue;
        // A record without a cost adds to the uncosted count, but its mileage still counts as a
        // reading.
        if (!f.costPence)
            ++costs.uncostedCount;
        else if (fuelKindOf(f.kind) == FuelKind::charge)
            costs.chargingPence += *f.costPence;
        else
            costs.fuelPence += *f.costPence;
        addReading(f.mileage);
    }
    for (const auto &item : services) {
        const ServiceRecord &s = recordOf(item);
        if (s.vehicleId != vehicle.id || !inRange(calendarDayOf(s.date), range))
            continue;
        if (!s.costPence)
            ++costs.uncostedCount;
        else
            costs.servicePence += *s.costPence;
        addReading(s.mileage);
    }
    for (const auto &item : policies) {
        const InsurancePolicyRecord &p = recordOf(item);
        // Policies are not tested against the range here: insuranceShare clips them to it, and a
        // policy with no annual cost adds 0 without counting as uncosted.
        if (p.vehicleId == vehicle.id)
            costs.insurancePence += insuranceShare(p, range.startDay, range.endDay).value_or(0);
    }

    // Distance draws on fuel and service readings together; a single reading spans nothing.
    if (readings >= 2)
        costs.distanceMiles = *highest - *lowest;
    return costs;
}

} // namespace

VehicleCosts costsFor(const Vehicle &vehicle, std::span<const FuelRecord> fuel, QDate today, CostPeriod period,
                      std::span<const InsurancePolicyRecord> policies, std::span<const ServiceRecord> services)
{
    return costsOver(vehicle, fuel, today, period, policies, services);
}

VehicleCosts costsFor(const Vehicle &vehicle, std::span<const FuelRecord *const> fuel, QDate today, CostPeriod period,
                      std::span<const InsurancePolicyRecord *const> policies,
                      std::span<const ServiceRecord *const> services)
{
    return costsOver(vehicle, fuel, today, period, policies, services);
}

} // namespace peld
