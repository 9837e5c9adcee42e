/*
 * Keeps each vehicle's stored insurance due date in step with its live policies. The session forms
 * read the vehicle and its undeleted policies, let renewalDateFor pick the date, and update the
 * vehicle only when that date differs. The future forms fix the write time from the clock and run
 * the same work on the database worker.
 */
#include "store/insurance_due.h"

#include "store/app_database.h"
#include "store/insurance_rules.h"

#include <QSet>
#include <QStringList>

namespace peld {

WriteTime WriteTime::from(const Clock &clock)
{
    return {toWholeSecondsUtc(clock.nowUtc()), clock.localToday()};
}

void refreshInsuranceDue(Session &session, const AppDatabase &database, const QString &vehicleId,
                         const WriteTime &at, bool clearWhenNone)
{
    const std::vector<Vehicle> vehicle =
        session.select(database.vehicles(), Query<Vehicle>(equals(&Vehicle::id, vehicleId)).limit(1));
    // An id with no vehicle row writes nothing; deleted vehicles are not filtered out here.
    if (vehicle.empty())
        return;
    const std::vector<InsurancePolicyRecord> policies = session.select(
        database.insurancePolicyRecords(),
        Query<InsurancePolicyRecord>(equals(&InsurancePolicyRecord::vehicleId, vehicleId)
                                     && isNull(&InsurancePolicyRecord::deletedAt)));
    // With clearWhenNone an empty list goes on: renewalDateFor then gives nothing, and the stored
    // date is cleared to null.
    if (policies.empty() && !clearWhenNone)
        return;
    // Example: on 2024-06-01, with one policy that ended 2024-03-01 and one ending 2025-03-01, the
    // second is picked and 2025-03-01 becomes the due date.
    const std::optional<QDateTime> due =
        renewalDateFor(policies, &InsurancePolicyRecord::startDate, &InsurancePolicyRecord::endDate, at.today);
    // QDateTime compares instants, whatever their zones.
    if (due == vehicle.front().insuranceDue)
        return;
    session.update(database.vehicles(),
                   VehiclesCompanion().set(&Vehicle::insuranceDue, due).set(&Vehicle::updatedAt, at.now),
                   equals(&Vehicle::id, vehicleId));
}

void refreshAllInsuranceDue(Session &session, const AppDatabase &database, const WriteTime &at)
{
    const std::vector<InsurancePolicyRecord> policies = session.select(
        database.insurancePolicyRecords(), Query<InsurancePolicyRecord>(isNull(&InsurancePolicyRecord::deletedAt)));
    // The set drops repeated ids, while the list keeps the order in which each id first appears.
    QSet<QString> seen;
    QStringList vehicleIds;
    for (const InsurancePolicyRecord &policy : policies) {
        if (!seen.contains(policy.vehicleId)) {
            seen.insert(policy.vehicleId);
            vehicleIds.append(policy.vehicleId);
        }
    }
    for (const QString &vehicleId : std::as_const(vehicleIds))
        refreshInsuranceDue(session, database, vehicleId, at, false);
}

QFuture<void> refreshInsuranceDue(AppDatabase &database, const QString &vehicleId, const Clock &clock,
                                  bool clearWhenNone)
{
    // The database is held by pointer and used when the worker runs the job; the write time is
    // fixed at call time, not when the job runs.
    return database.run([db = &database, vehicleId, at = WriteTime::from(clock), clearWhenNone](Session &session) {
        refreshInsuranceDue(session, *db, vehicleId, at, clearWhenNone);
    });
}

QFuture<void> refreshAllInsuranceDue(AppDatabase &database, const Clock &clock)
{
    return database.run([db = &database, at = WriteTime::from(clock)](Session &session) {
        refreshAllInsuranceDue(session, *db, at);
    });
}

} // namespace peld
