#pragma once

#include "core/app_paths.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/settle.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace peld::test {

// The newest result of a watch once everything issued so far has been delivered.
template <typename T>
const T &settled(AppDatabase &db, const Watch<T> *watch)
{
    settle(db);
    if (!watch->hasValue())
        throw std::runtime_error("the watch has delivered nothing");
    return watch->value();
}

// A real database file in a temporary folder, a clock that stands still and the
// repository over both.
struct RepositoryFixture {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30, 250), Qt::UTC)};
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), clock);
    SqliteVehicleRepository repo{*db, clock};

    // The clock's instant as stamps hold it: whole seconds, UTC.
    QDateTime now() const { return toWholeSecondsUtc(clock.nowUtc()); }
    void advanceSeconds(int seconds) { clock.advanceMs(qint64(seconds) * 1000); }

    template <typename R>
    std::vector<R> allRows(const Table<R> &table)
    {
        return await(db->select(table, Query<R>().orderBy(&R::id)));
    }
    template <typename R>
    R row(const Table<R> &table, const QString &id)
    {
        const auto rows = await(db->select(table, Query<R>(equals(&R::id, id))));
        if (rows.size() != 1)
            throw std::runtime_error("no such row");
        return rows.front();
    }
};

inline QDateTime day(int year, int month, int dayOfMonth) { return utcMidnight(QDate(year, month, dayOfMonth)); }

// A vehicle draft with every required field filled and the optional ones empty.
inline VehicleDraft vehicleDraft(const QString &make, const QString &model)
{
    VehicleDraft d;
    d.vehicleType = QStringLiteral("Car");
    d.make = make;
    d.model = model;
    d.engineType = QStringLiteral("Petrol");
    d.gearbox = QStringLiteral("Manual");
    d.drive = QStringLiteral("FWD");
    d.doors = 5;
    d.yearManufactured = 2019;
    d.registration = QStringLiteral("AB12 CDE");
    d.colour = QStringLiteral("Blue");
    return d;
}

// Every field of the draft filled with a value of its own.
inline VehicleDraft fullVehicleDraft()
{
    VehicleDraft d = vehicleDraft(QStringLiteral("Skoda"), QStringLiteral("Octavia"));
    d.variant = QStringLiteral("vRS");
    d.engineType = QStringLiteral("Diesel");
    d.engineCapacityCc = 1968;
    d.gearbox = QStringLiteral("Automatic");
    d.drive = QStringLiteral("AWD");
    d.doors = 4;
    d.yearManufactured = 2021;
    d.registration = QStringLiteral("XY21 ZZZ");
    d.vin = QStringLiteral("TMBJJ7NE1M0000001");
    d.colour = QStringLiteral("Grey");
    d.motDue = day(2027, 1, 2);
    d.taxDue = day(2027, 2, 3);
    d.insuranceDue = day(2027, 3, 4);
    d.serviceDue = day(2027, 4, 5);
    d.serviceDueMileage = 40000;
    d.soldDate = day(2028, 5, 6);
    d.sornDate = day(2028, 6, 7);
    d.purchasePricePence = 1999900;
    d.salePricePence = 1500000;
    d.purchaseDate = day(2022, 7, 8);
    d.owned = false;
    d.tyreSizeFront = QStringLiteral("225/40 R18");
    d.tyreSizeRear = QStringLiteral("225/45 R18");
    d.tyrePressureFront = 2.4;
    d.tyrePressureFrontUnit = QStringLiteral("Bar");
    d.tyrePressureRear = 36.5;
    d.tyrePressureRearUnit = QStringLiteral("PSI");
    d.locationId = QStringLiteral("loc-1");
    return d;
}

inline InsuranceDraft policyDraft(const QString &vehicleId, const QDateTime &start, const QDateTime &end)
{
    InsuranceDraft d;
    d.vehicleId = vehicleId;
    d.company = QStringLiteral("Harbour Mutual");
    d.policyNumber = QStringLiteral("HM-1");
    d.policyType = QStringLiteral("Comprehensive");
    d.startDate = start;
    d.endDate = end;
    return d;
}

} // namespace peld::test
