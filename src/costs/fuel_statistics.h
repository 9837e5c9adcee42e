#pragma once

#include "frame/preferences/distance_setting.h"
#include "store/fuel_record.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace peld {

// The statistics of one vehicle's records of one kind, in stored units: whole miles,
// litres (kilowatt-hours when charging, kilograms of hydrogen) and whole pence.
struct FuelSummary {
    qsizetype count = 0;
    double totalQuantity = 0;
    qint64 totalCostPence = 0;
    std::optional<double> pricePerUnit;    // pence per unit over the costed records
    std::optional<double> distancePerUnit; // miles per unit over the measured segments
    std::optional<double> costPerMile;     // pence per mile over the fully costed segments
    // For each full record that closes a measured segment, that segment's miles per unit.
    QHash<QString, double> efficiencyById;

    friend bool operator==(const FuelSummary &, const FuelSummary &) = default;
};

// Full-to-full: a segment runs from a full record with a mileage to the next full
// record. The closing record's quantity counts, the anchor's does not, partial fills in
// between do. A full record without a mileage drops the anchor; one whose mileage is
// not above the anchor's measures nothing and becomes the anchor.
FuelSummary summarise(std::span<const FuelRecord> records);
// The same over the records of one kind only.
FuelSummary summarise(std::span<const FuelRecord> records, FuelKind kind);

// The record kinds a vehicle offers: charge for "BEV", fuel and charge for "Hybrid",
// fuel otherwise (letter case counts).
QList<FuelKind> kindsFor(const QString &engineType);

// "kWh" for charging, "kg" for hydrogen, otherwise "L".
QString quantityUnit(FuelKind kind, const QString &engineType);

// The efficiency of `milesPerUnit` in the owner's unit: "45.5 mpg", "3.20 mi/kWh",
// "6.2 L/100km", "-" when there is nothing to show in kilometres.
QString efficiencyText(FuelKind kind, const QString &engineType, DistanceUnit unit, double milesPerUnit);

} // namespace peld
