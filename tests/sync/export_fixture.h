#pragma once

// One small set of records for the export tests: texts that a spreadsheet could run,
// commas, quotes and line breaks, a vehicle no longer owned, records of a deleted
// vehicle, a vehicle id that is not a UUID and a summary long enough to fold.

#include "store/fuel_record.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/vehicle.h"
#include "support/sample_records.h"

#include <vector>

namespace peld::test {

// The owner's local day the calendar is made on, and the moment it is stamped.
inline QDate exportToday() { return QDate(2026, 3, 14); }
inline QDateTime exportNow() { return QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5), Qt::UTC); }

inline const QString fordId = QStringLiteral("0b8c7f0e-5d0c-4b7e-9b7a-1f2e3d4c5b6a");
inline const QString rogueId = QStringLiteral("7d2e4c1a-93b5-4f08-a6d1-c0ffee123456");
inline const QString skodaId = QStringLiteral("sample-skoda");
inline const QString vauxhallId = QStringLiteral("c3a1d2e4-0000-4a1b-8c2d-0e1f2a3b4c5d");
inline const QString goneId = QStringLiteral("9f9f9f9f-1111-4222-8333-444455556666");

// In the repository's order: by make, then model, in byte order.
inline std::vector<Vehicle> exportVehicles()
{
    Vehicle rogue = costVehicle(rogueId, QStringLiteral("=Cmd"), QStringLiteral("Rogue; 2.0, \\Turbo"));
    rogue.registration = QString();
    rogue.motDue = day(2026, 3, 14); // today
    rogue.taxDue = day(2026, 3, 13); // yesterday

    Vehicle ford = costVehicle(fordId, QStringLiteral("Ford"), QStringLiteral("Focus, ST"));
    ford.variant = QStringLiteral("Mk3 \"ST-3\"");
    ford.vin = QStringLiteral("WF0XXXGCDX1234567");
    ford.yearManufactured = 2015;
    ford.engineCapacityCc = 1999;
    ford.doors = 5;
    ford.motDue = day(2026, 4, 1);
    ford.taxDue = day(2026, 12, 31);
    ford.insuranceDue = day(2026, 6, 15);
    ford.serviceDueMileage = 60000;
    ford.purchaseDate = day(2019, 5, 20);
    ford.purchasePricePence = 1250050;

    Vehicle skoda = costVehicle(skodaId, QStringLiteral("Škoda"),
                                QStringLiteral("Octavia vRS Estate — Ünïcødé Edition with a long name 🚗"));
    skoda.registration = QStringLiteral("SK0 DA1");
    skoda.serviceDue = day(2026, 9, 30);

    Vehicle vauxhall = costVehicle(vauxhallId, QStringLiteral("vauxhall"), QStringLiteral("Corsa"));
    vauxhall.owned = false;
    vauxhall.motDue = day(2026, 8, 1);
    vauxhall.soldDate = day(2024, 1, 10);
    vauxhall.salePricePence = -5;
    vauxhall.engineType = QStringLiteral("BEV");

    return {rogue, ford, skoda, vauxhall};
}

// As the repository lists them: by date, earliest first.
inline std::vector<FuelRecord> exportFuel()
{
    FuelRecord gone = costFuel(goneId, day(2025, 1, 2), 3000, 1000);
    FuelRecord fordFirst = costFuel(fordId, day(2025, 2, 1), 6120, 45210);
    fordFirst.quantity = 45;
    fordFirst.place = QStringLiteral("Shell, High St");
    FuelRecord charge = costFuel(rogueId, day(2025, 2, 3), -250, 10000, QStringLiteral("Charge"));
    charge.quantity = 0.1 + 0.2;
    charge.isFull = false;
    charge.place = QStringLiteral("@home");
    FuelRecord fordSecond = costFuel(fordId, day(2025, 3, 1), 7, std::nullopt);
    fordSecond.quantity = 12.345;
    fordSecond.kind = QStringLiteral("=Fuel");
    return {gone, fordFirst, charge, fordSecond};
}

// As the repository lists them: latest date first.
inline std::vector<ServiceRecord> exportServices()
{
    ServiceRecord ford = costService(fordId, day(2025, 6, 1), 18950, 50000);
    ford.garage = QStringLiteral("Kwik Fit");
    ford.notes = QStringLiteral("-oil change\nand \"filter\", 5W-30");
    ServiceRecord rogue = costService(rogueId, day(2025, 5, 1), 7);
    rogue.notes = QStringLiteral("Brakes");
    ServiceRecord gone = costService(goneId, day(2024, 2, 1), std::nullopt);
    gone.garage = QStringLiteral("+Garage");
    return {ford, rogue, gone};
}

// As the repository lists them: newest start first.
inline std::vector<InsurancePolicyRecord> exportPolicies()
{
    InsurancePolicyRecord renewed = costPolicy(fordId, day(2025, 6, 16), day(2026, 6, 15), 100000);
    renewed.claimsPhone = QStringLiteral("+44 800 123 456");
    renewed.claimsEmail = QStringLiteral("claims@acme.test");
    renewed.claimsWebsite = QStringLiteral("https://acme.test/claims");
    renewed.notes = QStringLiteral("Renewed, \"online\"");
    InsurancePolicyRecord first = costPolicy(fordId, day(2024, 6, 16), day(2025, 6, 15), std::nullopt);
    InsurancePolicyRecord rogue = costPolicy(rogueId, day(2025, 1, 1), day(2025, 12, 31), 45000);
    rogue.policyNumber = QStringLiteral("-7");
    return {renewed, rogue, first};
}

} // namespace peld::test
