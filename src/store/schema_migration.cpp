#include "store/schema_migration.h"

#include "store/breakdown_cover.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/schema_tables.h"
#include "store/service_record.h"
#include "store/session.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"

#include <QSet>
#include <QUuid>

namespace peld {

namespace {

bool tableExists(Session &session, const QString &table)
{
    // Only tables count: a view or index of that name gives false.
    return !session.rawSelect(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                .isEmpty();
}

// The same letters in the same case.
bool columnExists(Session &session, const QString &table, const QString &column)
{
    return !session.rawSelect(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE name = ?"), {table, column})
                .isEmpty();
}

// Made through Session::createTable with its default version, so columns that a later step of the
// same upgrade adds may already be there, and addColumnsIfMissing then skips them.
template <typename R>
void createTableIfMissing(Session &session)
{
    const TableInfo &table = R::schema().info();
    if (!tableExists(session, table.sqlName()))
        session.createTable(table);
}

// Each column with its full definition (default and constraint included), in the order
// given, unless the table has it.
template <typename T, typename C, typename... M>
void addColumnsIfMissing(Session &session, T C::*first, M... more)
{
    using R = RecordOf<C>;
    const TableInfo &table = R::schema().info();
    // Each member pointer becomes its column through the record's schema; the braces keep the
    // order the pointers were given in.
    for (const ColumnInfo *column : {&R::schema().columnOf(first), &R::schema().columnOf(more)...}) {
        if (!columnExists(session, table.sqlName(), column->name))
            session.execute(table.addColumnSql(*column));
    }
}

// Garages named only in service records' garage texts become rows of their own: one per
// name, told apart by neither letter case nor spaces at the ends, named as first met.
// The service records keep their text and their updated_at.
void linkExistingGarageNames(Session &session, const Clock &clock)
{
    // A fixed namespace for version 5 ids, so the same name gives the same garage id on every run.
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    const QDateTime now = clock.nowUtc();
    const QString &records = ServiceRecord::schema().info().sqlName();
    const QString &idColumn = ServiceRecord::schema().columnOf(&ServiceRecord::id).name;
    const QString &garageColumn = ServiceRecord::schema().columnOf(&ServiceRecord::garage).name;
    const QString &garageIdColumn = ServiceRecord::schema().columnOf(&ServiceRecord::garageId).name;
    // Rows whose garage is null are never read, so they keep a null garage_id.
    const QList<SqlRow> rows = session.rawSelect(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL")
                                                     .arg(quoted(idColumn), quoted(garageColumn), quoted(records)));
    const QString link = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                             .arg(quoted(records), quoted(garageIdColumn), quoted(idColumn));
    // Serves only to pick the Garage overload of insertOrUpdate, which does not use the table it
    // is given.
    const Table<Garage> garages(nullptr);
    QSet<QString> made;
    for (const SqlRow &row : rows) {
        // An empty or all-space text is skipped, and its record stays unlinked.
        const QString name = sqlToText(row.at(1)).trimmed();
        if (name.isEmpty())
            continue;
        // The lower-cased name feeds the id, so "North Road" and " north road " map to one id, and
        // the garage takes the spelling of the row met first.
        const QString garageId = QUuid::createUuidV5(urlNamespace, QStringLiteral("peld-garage:") + name.toLower())
                                     .toString(QUuid::WithoutBraces);
        // made keeps each garage to one write per run; a name already made only links further
        // records.
        if (!made.contains(garageId)) {
            made.insert(garageId);
            Garage garage;
            garage.id = garageId;
            garage.name = name;
            garage.createdAt = now;
            garage.updatedAt = now;
            session.insertOrUpdate(garages, GaragesCompanion::insert(garage));
        }
        // A plain update of garage_id alone, announced as a change of service_records; the row's
        // updated_at is left as it was.
        session.execute(link, {garageId, row.at(0)}, {records});
    }
}

struct UpgradeStep {
    int number; // runs when the old version is below it
    void (*run)(Session &, const Clock &);
};

// There is no step 11.
const UpgradeStep upgradeSteps[] = {
    {2, [](Session &s, const Clock &) { createTableIfMissing<VehiclePhoto>(s); }},
    {3, [](Session &s, const Clock &) { createTableIfMissing<FuelRecord>(s); }},
    {4, [](Session &s, const Clock &) { createTableIfMissing<VehicleDocument>(s); }},
    {5, [](Session &s, const Clock &) { addColumnsIfMissing(s, &Vehicle::owned); }},
    {6, [](Session &s, const Clock &) { addColumnsIfMissing(s, &Vehicle::serviceDueMileage); }},
    {7, [](Session &s, const Clock &) { addColumnsIfMissing(s, &Vehicle::doors, &Vehicle::soldDate); }},
    {8,
     [](Session &s, const Clock &) {
         addColumnsIfMissing(s, &Vehicle::sornDate);
         createTableIfMissing<BreakdownCover>(s);
     }},
    {9,
     [](Session &s, const Clock &) {
         addColumnsIfMissing(s, &Vehicle::tyreSizeFront, &Vehicle::tyreSizeRear, &Vehicle::tyrePressureFront,
                             &Vehicle::tyrePressureFrontUnit, &Vehicle::tyrePressureRear, &Vehicle::tyrePressureRearUnit);
     }},
    {10,
     [](Session &s, const Clock &clock) {
         // Order matters: the garages table and the garage_id column must exist before
         // linkExistingGarageNames inserts into one and sets the other.
         createTableIfMissing<Garage>(s);
         addColumnsIfMissing(s, &ServiceRecord::garageId);
         linkExistingGarageNames(s, clock);
     }},
    {12,
     [](Session &s, const Clock &) {
         createTableIfMissing<InsurancePolicyRecord>(s);
         addColumnsIfMissing(s, &InsurancePolicyRecord::claimsWebsite, &InsurancePolicyRecord::annualCostPence,
                             &InsurancePolicyRecord::notes);
     }},
    {13, [](Session &s, const Clock &) { addColumnsIfMissing(s, &Vehicle::variant); }},
    {14,
     [](Session &s, const Clock &) {
         addColumnsIfMissing(s, &Vehicle::purchasePricePence, &Vehicle::salePricePence, &Vehicle::purchaseDate);
     }},
    {15,
     [](Session &s, const Clock &) {
         createTableIfMissing<StorageLocation>(s);
         addColumnsIfMissing(s, &Vehicle::locationId);
     }},
};

} // namespace

// onCreate takes no versions; onUpgrade passes both on and leaves afterStep empty.
SchemaMigration SchemaMigration::standard(const Clock &clock)
{
    return SchemaMigration{&createAllTables, [&clock](Session &session, int fromVersion, int toVersion) {
                               upgradeSchema(session, fromVersion, toVersion, clock);
                           }};
}

void createAllTables(Session &session)
{
    // Unlike the upgrade steps, nothing here checks sqlite_master first; tables go in the order of
    // tablesInCreationOrder.
    for (const TableInfo *table : tablesInCreationOrder())
        session.createTable(*table);
}

void upgradeSchema(Session &session, int fromVersion, int toVersion, const Clock &clock,
                   const std::function<void(int step)> &afterStep)
{
    for (const UpgradeStep &step : upgradeSteps) {
        // Example: from 9 to 15 runs steps 10, 12, 13, 14 and 15; from 15 to 15 runs none. The
        // bound on toVersion lets a caller stop short of the newest step.
        if (fromVersion >= step.number || step.number > toVersion)
            continue;
        step.run(session, clock);
        // A skipped step gets no call, and a step that throws ends the loop before its call.
        if (afterStep)
            afterStep(step.number);
    }
}

} // namespace peld
