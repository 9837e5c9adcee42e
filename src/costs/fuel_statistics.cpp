/*
 * Works out fuel and charging statistics from one vehicle's records. summariseWhere filters the
 * records and orders them by date, then mileage. It sums their quantities and costs, then measures
 * efficiency full-to-full between full records that carry a mileage. The two summarise overloads
 * differ only in the filter they pass. kindsFor, quantityUnit and efficiencyText map an engine
 * type and a miles-per-unit figure to kinds, units and display text, comparing engine types
 * exactly.
 */
#include "costs/fuel_statistics.h"

#include "core/rounding.h"
#include "frame/format/distance_format.h"

#include <algorithm>
#include <vector>

namespace peld {

namespace {

// Litres in an imperial gallon: 10 miles per litre times this gives 45.5 mpg.
constexpr double litresPerGallon = 4.54609;

bool isHydrogen(const QString &engineType) { return engineType == QLatin1String("Hydrogen"); }

template <typename Wanted>
FuelSummary summariseWhere(std::span<const FuelRecord> records, Wanted wanted)
{
    // Sorted through plain keys: comparing QDateTime values is far slower than integers.
    struct Keyed {
        qint64 dateMs;
        qint64 mileage;
        const FuelRecord *record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (const FuelRecord &r : records)
        if (wanted(r))
            keyed.push_back({r.date.toMSecsSinceEpoch(), r.mileage.value_or(0), &r});
    // A record with no mileage sorts as mileage 0 among records of the same instant; stable_sort
    // keeps input order for exact ties, so the segments come out the same on every run.
    std::ranges::stable_sort(keyed, [](const Keyed &a, const Keyed &b) {
        return a.dateMs != b.dateMs ? a.dateMs < b.dateMs : a.mileage < b.mileage;
    });
    std::vector<const FuelRecord *> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed &k : keyed)
        sorted.push_back(k.record);

    FuelSummary summary;
    summary.count = qsizetype(sorted.size());
    double costedQuantity = 0;
    for (const FuelRecord *r : sorted) {
        summary.totalQuantity += r->quantity;
        // pricePerUnit divides by costedQuantity rather than totalQuantity, so uncosted fills do
        // not dilute it: 20 L for 3000 pence plus 10 uncosted litres gives 150 pence per litre.
        if (r->costPence) {
            summary.totalCostPence += *r->costPence;
            costedQuantity += r->quantity;
        }
    }

    std::optional<qint64> anchor;
    double segmentQuantity = 0;
    qint64 segmentCost = 0;
    bool fullyCosted = true;
    qint64 measuredDistance = 0;
    double measuredQuantity = 0;
    qint64 costedDistance = 0;
    qint64 costedCost = 0;
    const auto startSegment = [&](std::optional<qint64> at) {
        anchor = at;
        segmentQuantity = 0;
        segmentCost = 0;
        fullyCosted = true;
    };
    // A record's quantity is added before it is checked as full, so a closing full record counts
    // in the segment it ends, while the anchor's own quantity is wiped by startSegment. Records
    // before the first anchor, or after a full record without mileage, add nothing.
    for (const FuelRecord *r : sorted) {
        if (anchor) {
            segmentQuantity += r->quantity;
            if (r->costPence)
                segmentCost += *r->costPence;
            else
                fullyCosted = false;
        }
        if (!r->isFull)
            continue;
        if (!r->mileage) {
            startSegment(std::nullopt);
            continue;
        }
        // Example: anchor at 1000 miles, a partial of 10 L, then a full of 30 L at 1400 miles
        // gives 400 / 40 = 10 miles per litre for the closing record. One uncosted record keeps
        // the segment out of costPerMile only.
        if (anchor && *r->mileage > *anchor && segmentQuantity > 0) {
            const qint64 distance = *r->mileage - *anchor;
            summary.efficiencyById.insert(r->id, double(distance) / segmentQuantity);
            measuredDistance += distance;
            measuredQuantity += segmentQuantity;
            if (fullyCosted) {
                costedCost += segmentCost;
                costedDistance += distance;
            }
        }
        // Reached even when nothing was measured, so a full record whose mileage is not above the
        // anchor's replaces it.
        startSegment(r->mileage);
    }

    if (costedQuantity > 0)
        summary.pricePerUnit = double(summary.totalCostPence) / costedQuantity;
    if (measuredQuantity > 0)
        summary.distancePerUnit = double(measuredDistance) / measuredQuantity;
    if (costedDistance > 0)
        summary.costPerMile = double(costedCost) / double(costedDistance);
    return summary;
}

} // namespace

FuelSummary summarise(std::span<const FuelRecord> records)
{
    return summariseWhere(records, [](const FuelRecord &) { return true; });
}

FuelSummary summarise(std::span<const FuelRecord> records, FuelKind kind)
{
    const QString stored = storedFuelKind(kind);
    return summariseWhere(records, [&stored](const FuelRecord &r) { return r.kind == stored; });
}

QList<FuelKind> kindsFor(const QString &engineType)
{
    if (engineType == QLatin1String("BEV"))
        return {FuelKind::charge};
    if (engineType == QLatin1String("Hybrid"))
        return {FuelKind::fuel, FuelKind::charge};
    return {FuelKind::fuel};
}

QString quantityUnit(FuelKind kind, const QString &engineType)
{
    if (kind == FuelKind::charge)
        return QStringLiteral("kWh");
    if (isHydrogen(engineType))
        return QStringLiteral("kg");
    return QStringLiteral("L");
}

QString efficiencyText(FuelKind kind, const QString &engineType, DistanceUnit unit, double milesPerUnit)
{
    if (unit == DistanceUnit::km) {
        if (!(milesPerUnit > 0))
            return QStringLiteral("-");
        // 10 miles per litre is about 16.09 km per litre, so 6.2 L/100km. The test above turns
        // zero, negative and NaN into a dash before this division.
        const double per100 = 100.0 / (milesPerUnit * kilometresPerMile);
        if (kind == FuelKind::charge)
            return formatFixed(per100, 1) + QStringLiteral(" kWh/100km");
        if (isHydrogen(engineType))
            return formatFixed(per100, 2) + QStringLiteral(" kg/100km");
        return formatFixed(per100, 1) + QStringLiteral(" L/100km");
    }
    if (kind == FuelKind::charge)
        return formatFixed(milesPerUnit, 2) + QStringLiteral(" mi/kWh");
    if (isHydrogen(engineType))
        return formatFixed(milesPerUnit, 1) + QStringLiteral(" mi/kg");
    return formatFixed(milesPerUnit * litresPerGallon, 1) + QStringLiteral(" mpg");
}

} // namespace peld
