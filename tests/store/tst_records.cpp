/*
 * Tests how records of the store map to schema tables, SQL values, JSON and the companion forms
 * used to insert or update rows. Helpers in the anonymous namespace build one fully filled record
 * per table, keyed by SQL name (fullJson). They decode and re-encode an object through the
 * matching record type (decodeAgain), and produce the reference text Qt's own JSON writer gives
 * for an ordered object (qtCompactText). Row-driven slots take their rows from the `_data` slot of
 * the same name. Two of those read the table list from tablesInCreationOrder, so a new table must
 * also get a branch in fullJson, decodeAgain and everyTableWritesQtsCompactText, which otherwise
 * treat it as insurance_policy_records.
 */
#include "store/breakdown_cover.h"
#include "store/field_traits.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/schema_tables.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/store_errors.h"
#include "store/table.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"
#include "support/sample_records.h"
#include "support/table_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace peld;

namespace {

// Fixed UTC instants with whole seconds and no milliseconds, so storing them as seconds loses
// nothing; createdAt checks throughout compare against kCreated.
const QDateTime kCreated = QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15), Qt::UTC);
const QDateTime kUpdated = QDateTime(QDate(2024, 3, 2), QTime(10, 0, 0), Qt::UTC);

// The vehicle used by several tests: test::sampleVehicle's values plus a registration, a front
// tyre pressure, an MOT date and kUpdated. columnMapLeavesOutNullFields counts on
// tyrePressureFront and motDue being the only nullable fields that hold a value.
// equalityHashAndText counts on two calls giving equal vehicles.
Vehicle sampleVehicle()
{
    Vehicle v = test::sampleVehicle(QStringLiteral("v1"), kCreated);
    v.registration = QStringLiteral("AB12 CDE");
    // 32.5 is exact in binary, so toString can print it as 32.5 and the exact double comparison in
    // equalityHashAndText is meaningful.
    v.tyrePressureFront = 32.5;
    v.motDue = QDateTime(QDate(2025, 1, 31), QTime(0, 0), Qt::UTC);
    v.updatedAt = kUpdated;
    return v;
}

// One record of every table with its optional fields filled, by SQL table name.
QJsonObject fullJson(const QString &table)
{
    // Each branch fills every optional field too, so the JSON carries one non-null value per
    // column except deletedAt (set only on the vehicle). Tests then remove or replace single keys.
    if (table == u"vehicles") {
        Vehicle v = sampleVehicle();
        v.variant = QStringLiteral("ST-Line");
        v.vin = QStringLiteral("WF0XXX");
        v.locationId = QStringLiteral("l1");
        v.deletedAt = kUpdated;
        return v.toJson();
    }
    if (table == u"service_records") {
        ServiceRecord r;
        // The comma operator runs each assignment left to right within one statement.
        r.id = "s1", r.vehicleId = "v1", r.date = kCreated, r.mileage = 12000, r.costPence = 15050;
        r.garage = "North Road Motors", r.garageId = "g1", r.notes = "Oil", r.createdAt = kCreated, r.updatedAt = kUpdated;
        return r.toJson();
    }
    if (table == u"vehicle_photos") {
        VehiclePhoto p;
        p.id = "p1", p.vehicleId = "v1", p.fileName = "a.jpg", p.isMain = true, p.createdAt = kCreated, p.updatedAt = kUpdated;
        return p.toJson();
    }
    if (table == u"fuel_records") {
        FuelRecord f;
        f.id = "f1", f.vehicleId = "v1", f.date = kCreated, f.kind = "Fuel", f.mileage = 100, f.quantity = 40.25;
        f.costPence = 6000, f.isFull = false, f.place = "Shell", f.createdAt = kCreated, f.updatedAt = kUpdated;
        return f.toJson();
    }
    if (table == u"vehicle_documents") {
        VehicleDocument d;
        d.id = "d1", d.vehicleId = "v1", d.fileName = "x.pdf", d.originalName = "MOT.PDF", d.title = "MOT";
        d.category = "MOT certificate", d.sizeBytes = 1234, d.createdAt = kCreated, d.updatedAt = kUpdated;
        return d.toJson();
    }
    if (table == u"breakdown_covers") {
        BreakdownCover b;
        b.id = "b1", b.provider = "Rescue", b.membershipNumber = "M1", b.serviceTypes = "Home start, Other";
        b.renewalDate = kCreated, b.emergencyPhone = "0800", b.createdAt = kCreated, b.updatedAt = kUpdated;
        return b.toJson();
    }
    if (table == u"garages") {
        Garage g;
        g.id = "g1", g.name = "North Road Motors", g.phone = "01", g.email = "a@b.c", g.address = "1 Road";
        g.website = "w", g.notes = "n", g.createdAt = kCreated, g.updatedAt = kUpdated;
        return g.toJson();
    }
    if (table == u"storage_locations") {
        StorageLocation l;
        l.id = "l1", l.name = "Home", l.locationType = "Driveway", l.postcode = "AB1 2CD", l.roadName = "High St";
        l.notes = "n", l.createdAt = kCreated, l.updatedAt = kUpdated;
        return l.toJson();
    }
    // Any name not matched above, unknown names included, falls through to an insurance policy
    // record.
    InsurancePolicyRecord i;
    i.id = "i1", i.vehicleId = "v1", i.company = "Acme", i.policyNumber = "P1", i.policyType = "Comprehensive";
    i.startDate = kCreated, i.endDate = kUpdated, i.claimsPhone = "1", i.claimsEmail = "c@d.e", i.claimsWebsite = "w";
    i.annualCostPence = 61250, i.notes = "n", i.createdAt = kCreated, i.updatedAt = kUpdated;
    return i.toJson();
}

// Decodes `object` as a record of `table` and encodes it again.
QJsonObject decodeAgain(const QString &table, const QJsonObject &object)
{
    // Must list the same tables as fullJson; an unmatched name is decoded as an insurance policy
    // record, which would then fail on its own required fields.
    if (table == u"vehicles")
        return Vehicle::fromJson(object).toJson();
    if (table == u"service_records")
        return ServiceRecord::fromJson(object).toJson();
    if (table == u"vehicle_photos")
        return VehiclePhoto::fromJson(object).toJson();
    if (table == u"fuel_records")
        return FuelRecord::fromJson(object).toJson();
    if (table == u"vehicle_documents")
        return VehicleDocument::fromJson(object).toJson();
    if (table == u"breakdown_covers")
        return BreakdownCover::fromJson(object).toJson();
    if (table == u"garages")
        return Garage::fromJson(object).toJson();
    if (table == u"storage_locations")
        return StorageLocation::fromJson(object).toJson();
    return InsurancePolicyRecord::fromJson(object).toJson();
}

// The object as Qt's own writer gives it, one member at a time in the object's order.
QByteArray qtCompactText(const OrderedJsonObject &object)
{
    // Builds the text by hand because QJsonObject keeps its keys sorted, while the record's text
    // keeps column order. Each member is written by Qt as a one-member object and its braces are
    // stripped. For example {"a":1} becomes "a":1.
    QByteArray text("{");
    for (const OrderedJsonObject::Entry &entry : object.entries()) {
        // A comma goes before every member but the first; after the first the text holds more than
        // the opening brace.
        if (text.size() > 1)
            text += ',';
        const QByteArray one = QJsonDocument(QJsonObject{{entry.first, entry.second}}).toJson(QJsonDocument::Compact);
        text += one.mid(1, one.size() - 2);
    }
    return text + '}';
}

QJsonValue parsed(const char *json)
{
    // QJsonDocument parses only an array or object at the top level, so a scalar such as 1 or null
    // is wrapped in brackets and taken back out as element 0.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

} // namespace

// QtTest runs each private slot as a test. Where a slot has a `_data` twin, it runs once per row
// added there.
class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nineTablesInCreationOrder();
    void insertFormRequires_data();
    void insertFormRequires();
    void schemaAsOfVersion();
    void instantsAndFlagsAsStored_data();
    void instantsAndFlagsAsStored();
    void jsonRoundTripsEveryTable_data();
    void jsonRoundTripsEveryTable();
    void jsonTyping_data();
    void jsonTyping();
    void jsonTextKeepsColumnOrder();
    void jsonTextIsQtsCompactText_data();
    void jsonTextIsQtsCompactText();
    void everyTableWritesQtsCompactText_data();
    void everyTableWritesQtsCompactText();
    void garageWithRequiredOnlyHasTenKeys();
    void equalityHashAndText();
    void columnMapLeavesOutNullFields();
    void integrityCheckMessages();
    void integrityCheckNamesEachMissingField_data();
    void integrityCheckNamesEachMissingField();
    void mapReadsByNameAndPrefix();
    void tableObjectIdentity();
};

void TestRecords::nineTablesInCreationOrder()
{
    QStringList names;
    QList<int> counts;
    // Collects the SQL name and column count of each table in the order they are created. Across
    // the nine tables the counts sum to 128 columns.
    for (const TableInfo *t : tablesInCreationOrder()) {
        names << t->sqlName();
        counts << int(t->columns().size());
    }
    QCOMPARE(names, QStringList({"vehicles", "service_records", "vehicle_photos", "fuel_records", "vehicle_documents",
                                 "breakdown_covers", "garages", "storage_locations", "insurance_policy_records"}));
    QCOMPARE(counts, QList<int>({35, 11, 7, 12, 10, 9, 10, 9, 15}));
    // Every table keeps the same frame: the key column id first and a nullable deleted_at last.
    for (const TableInfo *t : tablesInCreationOrder()) {
        QCOMPARE(t->columns().front().name, QStringLiteral("id"));
        QCOMPARE(t->columns().back().name, QStringLiteral("deleted_at"));
        QVERIFY(t->columns().back().nullable);
    }
}

void TestRecords::insertFormRequires_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("required");
    QTest::newRow("vehicles") << "vehicles"
                              << QStringList{"id", "vehicleType", "make", "model", "engineType", "gearbox", "drive",
                                             "yearManufactured", "registration", "colour", "createdAt", "updatedAt"};
    QTest::newRow("service") << "service_records" << QStringList{"id", "vehicleId", "date", "createdAt", "updatedAt"};
    QTest::newRow("photos") << "vehicle_photos" << QStringList{"id", "vehicleId", "fileName", "createdAt", "updatedAt"};
    QTest::newRow("fuel") << "fuel_records"
                          << QStringList{"id", "vehicleId", "date", "kind", "quantity", "createdAt", "updatedAt"};
    QTest::newRow("documents") << "vehicle_documents"
                               << QStringList{"id", "vehicleId", "fileName", "originalName", "title", "category",
                                              "createdAt", "updatedAt"};
    QTest::newRow("breakdown") << "breakdown_covers"
                               << QStringList{"id", "provider", "membershipNumber", "serviceTypes", "renewalDate",
                                              "emergencyPhone", "createdAt", "updatedAt"};
    QTest::newRow("garages") << "garages" << QStringList{"id", "name", "createdAt", "updatedAt"};
    QTest::newRow("locations") << "storage_locations" << QStringList{"id", "name", "locationType", "createdAt", "updatedAt"};
    QTest::newRow("insurance") << "insurance_policy_records"
                               << QStringList{"id", "vehicleId", "company", "policyNumber", "policyType", "startDate",
                                              "endDate", "createdAt", "updatedAt"};
}

void TestRecords::insertFormRequires()
{
    QFETCH(QString, table);
    QFETCH(QStringList, required);
    // tableNamed gives null for an unknown name, so the check stops the test before the loop
    // dereferences it.
    const TableInfo *info = tableNamed(table);
    QVERIFY(info);
    QStringList actual;
    for (const ColumnInfo &c : info->columns()) {
        // Columns come back in column order, so the expected list must follow it too. For
        // vehicles, owned is NOT NULL but has a default of 1 (see schemaAsOfVersion), so it is not
        // required.
        if (c.requiredOnInsert())
            actual << c.field;
    }
    QCOMPARE(actual, required);
}

void TestRecords::schemaAsOfVersion()
{
    const TableInfo &vehicles = Vehicle::schema().info();
    QStringList v4;
    // columnsAsOf(4) gives the 19 vehicle columns that existed at schema version 4, still in
    // column order. The other 16 of the 35 were added in later versions.
    for (const ColumnInfo &c : vehicles.columnsAsOf(4))
        v4 << c.name;
    QCOMPARE(v4, QStringList({"id", "vehicle_type", "make", "model", "engine_type", "engine_capacity_cc", "gearbox",
                              "drive", "year_manufactured", "registration", "vin", "colour", "mot_due", "tax_due",
                              "insurance_due", "service_due", "created_at", "updated_at", "deleted_at"}));
    // By version 15 all 35 vehicle columns exist.
    QCOMPARE(vehicles.columnsAsOf(15).size(), 35);
    // The garages table has no columns at version 9, so it did not exist yet.
    QVERIFY(Garage::schema().info().columnsAsOf(9).isEmpty());
    // service_records has 10 of its 11 columns at version 9: garage_id, which fullJson fills, is
    // absent from the CREATE statement below.
    QCOMPARE(ServiceRecord::schema().info().columnsAsOf(9).size(), 10);
    // A column added by a later version is added with its NOT NULL default and a CHECK that keeps
    // a flag to 0 or 1.
    QCOMPARE(vehicles.addColumnSql(vehicles.column(vehicles.indexOf(u"owned"))),
             QStringLiteral(R"(ALTER TABLE "vehicles" ADD COLUMN "owned" INTEGER NOT NULL DEFAULT 1 CHECK ("owned" IN (0, 1));)"));
    // The CREATE statement for a version lists only that version's columns. It marks nullability,
    // a foreign key on vehicle_id, instants as INTEGER and the primary key last.
    QCOMPARE(ServiceRecord::schema().info().createSql(9),
             QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "service_records" ("id" TEXT NOT NULL, "vehicle_id" TEXT NOT NULL REFERENCES vehicles (id), )"
                            R"("date" INTEGER NOT NULL, "mileage" INTEGER NULL, "cost_pence" INTEGER NULL, "garage" TEXT NULL, )"
                            R"("notes" TEXT NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, )"
                            R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id"));)"));
}

void TestRecords::instantsAndFlagsAsStored_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("readBackMsecs");
    // noon is a whole number of seconds, so noon / 1000 is exact and adding 999 ms still stores
    // the same second.
    const qint64 noon = QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("noon and 999 ms") << noon + 999 << noon / 1000 << noon;
    // Milliseconds are cut toward zero, not floored. -1500 ms stores -1 s and reads back as -1000
    // ms, and -999 ms stores 0.
    QTest::newRow("1.5 s before the epoch") << qint64(-1500) << qint64(-1) << qint64(-1000);
    QTest::newRow("the epoch") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("0.999 s before the epoch") << qint64(-999) << qint64(0) << qint64(0);
}

void TestRecords::instantsAndFlagsAsStored()
{
    QFETCH(qint64, msecs);
    QFETCH(qint64, stored);
    QFETCH(qint64, readBackMsecs);
    // An instant goes to SQL as an integer count of seconds since the epoch; reading multiplies
    // back to milliseconds, so sub-second parts are lost.
    const SqlValue value = toSqlValue(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    QCOMPARE(std::get<qint64>(value), stored);
    QCOMPARE(fromSqlValue<QDateTime>(value).value->toMSecsSinceEpoch(), readBackMsecs);

    // Flags are stored as 1 and 0. On reading, any non-zero integer, such as 2, is true.
    QCOMPARE(std::get<qint64>(toSqlValue(true)), qint64(1));
    QCOMPARE(std::get<qint64>(toSqlValue(false)), qint64(0));
    QCOMPARE(fromSqlValue<bool>(qint64(2)).value, std::optional(true));
    QCOMPARE(fromSqlValue<bool>(qint64(0)).value, std::optional(false));
}

void TestRecords::jsonRoundTripsEveryTable_data()
{
    QTest::addColumn<QString>("table");
    for (const TableInfo *t : tablesInCreationOrder())
        QTest::newRow(qPrintable(t->sqlName())) << t->sqlName();
}

void TestRecords::jsonRoundTripsEveryTable()
{
    QFETCH(QString, table);
    const QJsonObject json = fullJson(table);
    const TableInfo *info = tableNamed(table);
    // The JSON holds exactly one key per column, named by the column's field; the loop then checks
    // that no field is left out.
    QCOMPARE(json.size(), info->columns().size());
    for (const ColumnInfo &c : info->columns())
        QVERIFY2(json.contains(c.field), qPrintable(c.field));
    // Decoding then encoding must give back the identical object.
    QCOMPARE(decodeAgain(table, json), json);
    // Instants are written as integer milliseconds (a LongLong variant), not as doubles or text.
    QCOMPARE(json.value("createdAt").toVariant().typeId(), QMetaType::LongLong);
    QCOMPARE(json.value("createdAt").toInteger(), kCreated.toMSecsSinceEpoch());
}

void TestRecords::jsonTyping_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: key removed
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QJsonValue>("readBack"); // undefined: as given

    // Both are undefined, but in the value column it means remove the key, and in the readBack
    // column it means expect the value as given.
    const QJsonValue missing(QJsonValue::Undefined);
    const QJsonValue same(QJsonValue::Undefined);
    // Flags must be JSON booleans; the number 1 is rejected even though SQL stores flags as 1 and
    // 0.
    QTest::newRow("flag as 1") << "vehicles" << "owned" << parsed("1") << false << same;
    QTest::newRow("flag as true") << "vehicles" << "owned" << parsed("true") << true << same;
    QTest::newRow("flag missing") << "vehicles" << "owned" << missing << false << same;
    // A decimal field accepts a JSON integer and writes it back as the double 32.0.
    QTest::newRow("decimal as integer") << "vehicles" << "tyrePressureFront" << parsed("32") << true << QJsonValue(32.0);
    QTest::newRow("decimal as text") << "vehicles" << "tyrePressureFront" << parsed("\"32\"") << false << same;
    QTest::newRow("whole number") << "vehicles" << "yearManufactured" << parsed("2019") << true << same;
    // A whole-number field rejects any value with a fraction, including 2e-3, which is 0.002.
    QTest::newRow("whole number with fraction") << "vehicles" << "yearManufactured" << parsed("2019.5") << false << same;
    QTest::newRow("whole number with negative exponent") << "vehicles" << "yearManufactured" << parsed("2e-3") << false
                                                         << same;
    QTest::newRow("whole number as text") << "vehicles" << "yearManufactured" << parsed("\"2019\"") << false << same;
    QTest::newRow("text as number") << "vehicles" << "vin" << parsed("12") << false << same;
    // An explicit null in a NOT NULL text field fails just as a missing key does.
    QTest::newRow("text null in NOT NULL") << "vehicles" << "make" << parsed("null") << false << same;
    QTest::newRow("id missing") << "vehicles" << "id" << missing << false << same;
    // Nullable fields may be left out, and are read as null and written back as null.
    QTest::newRow("deletedAt missing") << "vehicles" << "deletedAt" << missing << true << QJsonValue(QJsonValue::Null);
    QTest::newRow("locationId missing") << "vehicles" << "locationId" << missing << true << QJsonValue(QJsonValue::Null);
    // Instants also accept ISO text; 10:00Z reads as that UTC moment in milliseconds.
    QTest::newRow("instant as ISO text in UTC")
        << "vehicles" << "createdAt" << parsed("\"2024-03-01T10:00:00Z\"") << true
        << QJsonValue(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
    // An offset is applied: 10:00:00.250 at +02:00 becomes 08:00:00.250 UTC, milliseconds kept.
    QTest::newRow("instant as ISO text with offset")
        << "vehicles" << "createdAt" << parsed("\"2024-03-01T10:00:00.250+02:00\"") << true
        << QJsonValue(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0, 250), Qt::UTC).toMSecsSinceEpoch());
    // Text without a zone is read in the test machine's local zone, so the expected value is
    // computed in that zone too.
    QTest::newRow("instant as ISO text, local")
        << "vehicles" << "createdAt" << parsed("\"2024-03-01T10:00:00\"") << true
        << QJsonValue(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime).toMSecsSinceEpoch());
    QTest::newRow("instant as decimal") << "vehicles" << "createdAt" << parsed("1.5") << false << same;
    QTest::newRow("instant as other text") << "vehicles" << "createdAt" << parsed("\"yesterday\"") << false << same;
    QTest::newRow("instant as flag") << "vehicles" << "createdAt" << parsed("true") << false << same;
    QTest::newRow("quantity 40") << "fuel_records" << "quantity" << parsed("40") << true << QJsonValue(40.0);
    QTest::newRow("isFull as 1") << "fuel_records" << "isFull" << parsed("1") << false << same;
    QTest::newRow("isMain as 0") << "vehicle_photos" << "isMain" << parsed("0") << false << same;
    QTest::newRow("sizeBytes missing") << "vehicle_documents" << "sizeBytes" << missing << true << QJsonValue(QJsonValue::Null);
    QTest::newRow("title missing") << "vehicle_documents" << "title" << missing << false << same;
    QTest::newRow("emergencyPhone missing") << "breakdown_covers" << "emergencyPhone" << missing << false << same;
    QTest::newRow("emergencyPhone null") << "breakdown_covers" << "emergencyPhone" << parsed("null") << false << same;
    QTest::newRow("claimsWebsite missing") << "insurance_policy_records" << "claimsWebsite" << missing << true
                                           << QJsonValue(QJsonValue::Null);
    // A key that is no column of the table is accepted and dropped when the record is written
    // again.
    QTest::newRow("unknown key ignored") << "garages" << "colour" << parsed("\"red\"") << true << same;
}

void TestRecords::jsonTyping()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    QFETCH(QJsonValue, readBack);

    QJsonObject json = fullJson(table);
    // Undefined means the row tests a missing key; any other value replaces or adds the key.
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);

    if (!accepted) {
        // A rejected object must throw RecordFormatError whose message names the key in double
        // quotes. Decoding without a throw fails the test.
        try {
            decodeAgain(table, json);
            QFAIL("decoded");
        } catch (const RecordFormatError &e) {
            QVERIFY2(e.message().contains(u'"' + key + u'"'), qPrintable(e.message()));
        }
        return;
    }
    const QJsonObject again = decodeAgain(table, json);
    const QList<ColumnInfo> &columns = tableNamed(table)->columns();
    // For a key that is not a column, the whole re-encoded object must equal the untouched
    // fullJson, which shows the key was dropped.
    if (std::none_of(columns.begin(), columns.end(), [&](const ColumnInfo &c) { return c.field == key; })) {
        QCOMPARE(again, fullJson(table));
        return;
    }
    // Rows with an undefined readBack expect the value exactly as given.
    const QJsonValue expected = readBack.isUndefined() ? value : readBack;
    QCOMPARE(again.value(key), expected);
    if (expected.isDouble() && !isJsonInteger(expected) && key != u"createdAt")
        QVERIFY(!isJsonInteger(again.value(key)));
}

void TestRecords::jsonTextKeepsColumnOrder()
{
    Vehicle v = sampleVehicle();
    // toJsonText writes the record's fields straight to text, in column order.
    const QByteArray text = v.toJsonText();
    // The text must parse back to the same members as toJson.
    QCOMPARE(QJsonDocument::fromJson(text).object(), v.toJson().toObject());
    QStringList fields;
    for (const ColumnInfo &c : Vehicle::schema().info().columns())
        fields << c.field;
    // toJson's keys follow column order, not the sorted order of a QJsonObject.
    QCOMPARE(v.toJson().keys(), fields);

    // Instants read from ISO text are held in UTC, whatever zone the text names.
    QJsonObject iso = v.toJson();
    iso.insert("createdAt", "2024-03-01T10:00:00+02:00");
    iso.insert("updatedAt", "2024-03-01T10:00:00");
    const Vehicle decoded = Vehicle::fromJson(iso);
    QCOMPARE(decoded.createdAt.timeSpec(), Qt::UTC);
    QCOMPARE(decoded.createdAt, QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(decoded.updatedAt.timeSpec(), Qt::UTC);
    // Text with no zone is read as local time and then held in UTC, so it equals local 10:00 as an
    // instant.
    QCOMPARE(decoded.updatedAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime));
    // Each field's quoted key followed by a colon must appear after the previous one. The leading
    // quote keeps "id": from matching inside "vehicleId":.
    qsizetype last = -1;
    for (const ColumnInfo &c : Vehicle::schema().info().columns()) {
        const qsizetype at = text.indexOf('"' + c.field.toUtf8() + "\":");
        QVERIFY2(at > last, qPrintable(c.field));
        last = at;
    }
    // Null optional fields are written as null rather than left out, and flags as true or false
    // rather than 1 or 0.
    QVERIFY(text.contains(R"("variant":null)"));
    QVERIFY(text.contains(R"("owned":true)"));
}

void TestRecords::jsonTextIsQtsCompactText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // A string of all 65536 UTF-16 code units, control characters and unpaired surrogates
    // included, so every escaping case is compared to Qt's writer.
    QString everyUnit;
    for (char32_t u = 0; u <= 0xffff; ++u)
        everyUnit += QChar(char16_t(u));
    QTest::newRow("every UTF-16 unit") << QStringLiteral("notes") << QJsonValue(everyUnit);
    // The key carries a quote and a newline to test key escaping. The value has a valid surrogate
    // pair, then lone high and low halves, then a low half before a high half.
    QTest::newRow("pair and lone halves") << QStringLiteral("k\"ey\n")
                                          << QJsonValue(QString::fromUtf16(u"\U0001F697 \xD83D x \xDE97\xD83D"));
    QTest::newRow("accents and euro") << QString::fromUtf16(u"caf\u00e9") << QJsonValue(QString::fromUtf16(u"\u20ac12.50"));
    QTest::newRow("empty text") << QStringLiteral("a") << QJsonValue(QString());
    QTest::newRow("null") << QStringLiteral("a") << QJsonValue(QJsonValue::Null);
    QTest::newRow("true") << QStringLiteral("a") << QJsonValue(true);
    QTest::newRow("false") << QStringLiteral("a") << QJsonValue(false);
    // The 64-bit extremes and a millisecond timestamp check integer formatting at the edges and at
    // the size instants take.
    QTest::newRow("int64 max") << QStringLiteral("a") << QJsonValue(std::numeric_limits<qint64>::max());
    QTest::newRow("int64 min") << QStringLiteral("a") << QJsonValue(std::numeric_limits<qint64>::min());
    QTest::newRow("milliseconds") << QStringLiteral("a") << QJsonValue(qint64(1709285415000));
    QTest::newRow("whole double") << QStringLiteral("a") << QJsonValue(40.0);
    QTest::newRow("fraction") << QStringLiteral("a") << QJsonValue(40.5);
    QTest::newRow("tenth") << QStringLiteral("a") << QJsonValue(0.1);
    // Large, small and exactly representable doubles such as 2^60 check where the writer switches
    // between plain and exponent forms.
    QTest::newRow("large double") << QStringLiteral("a") << QJsonValue(1e20);
    QTest::newRow("2^60 as double") << QStringLiteral("a") << QJsonValue(1152921504606846976.0);
    QTest::newRow("small double") << QStringLiteral("a") << QJsonValue(-1.25e-7);
    // Infinity and NaN have no JSON number form, so whatever Qt's writer emits for them is what
    // the record text must emit.
    QTest::newRow("infinity") << QStringLiteral("a") << QJsonValue(std::numeric_limits<double>::infinity());
    QTest::newRow("nan") << QStringLiteral("a") << QJsonValue(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("array") << QStringLiteral("a") << QJsonValue(QJsonArray{1, QStringLiteral("x\ty")});
}

// Records are written without Qt's writer for speed; the text must stay what it gives.
void TestRecords::jsonTextIsQtsCompactText()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    // An id member goes first so each row also tests the comma between members and that insertion
    // order is kept.
    OrderedJsonObject object;
    object.insert(QStringLiteral("id"), QStringLiteral("x"));
    object.insert(key, value);
    QCOMPARE(object.toJson(), qtCompactText(object));

    // A record's text, written straight from its fields, with the text in each of its
    // text columns in turn.
    if (!value.isString())
        return;
    // kind and place are both text columns of a fuel record. The row's string goes into each so
    // record writing, not just OrderedJsonObject, is checked against Qt's text.
    FuelRecord f = FuelRecord::fromJson(fullJson(QStringLiteral("fuel_records")));
    f.kind = value.toString();
    f.place = value.toString();
    QCOMPARE(f.toJsonText(), qtCompactText(f.toJson()));
}

// Runs over the same nine table rows as jsonRoundTripsEveryTable.
void TestRecords::everyTableWritesQtsCompactText_data() { jsonRoundTripsEveryTable_data(); }

void TestRecords::everyTableWritesQtsCompactText()
{
    QFETCH(QString, table);
    const QJsonObject json = fullJson(table);
    // A generic lambda so one check serves every record type in the branches below.
    const auto check = [](const auto &record) { return record.toJsonText() == qtCompactText(record.toJson()); };
    bool same = false;
    if (table == u"vehicles") {
        Vehicle v = Vehicle::fromJson(json);
        // Vehicles get one whole-number double and one fraction, so both double forms appear in
        // the record text.
        v.tyrePressureFront = 32.0; // a whole number held as a double
        v.tyrePressureRear = 2.35;
        same = check(v);
    } else if (table == u"service_records") {
        same = check(ServiceRecord::fromJson(json));
    } else if (table == u"vehicle_photos") {
        same = check(VehiclePhoto::fromJson(json));
    } else if (table == u"fuel_records") {
        same = check(FuelRecord::fromJson(json));
    } else if (table == u"vehicle_documents") {
        same = check(VehicleDocument::fromJson(json));
    } else if (table == u"breakdown_covers") {
        same = check(BreakdownCover::fromJson(json));
    } else if (table == u"garages") {
        same = check(Garage::fromJson(json));
    } else if (table == u"storage_locations") {
        same = check(StorageLocation::fromJson(json));
    } else {
        same = check(InsurancePolicyRecord::fromJson(json));
    }
    QVERIFY(same);
}

void TestRecords::garageWithRequiredOnlyHasTenKeys()
{
    // Only the four required fields are set; the other six of the table's ten (phone, email,
    // address, website, notes, deletedAt) must still appear as null keys.
    Garage g;
    g.id = "g1", g.name = "Smiths", g.createdAt = kCreated, g.updatedAt = kCreated;
    const QJsonObject json = g.toJson();
    QCOMPARE(json.size(), 10);
    int nulls = 0;
    for (auto it = json.begin(); it != json.end(); ++it)
        nulls += it.value().isNull() ? 1 : 0;
    QCOMPARE(nulls, 6);
}

void TestRecords::equalityHashAndText()
{
    const Vehicle a = sampleVehicle();
    Vehicle b = sampleVehicle();
    QVERIFY(a == b);
    // Equal records must hash equally.
    QCOMPARE(qHash(a), qHash(b));
    // The same moment in another time representation is the same value.
    b.createdAt = a.createdAt.toOffsetFromUtc(3600);
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    // Changing any one field, here doors, breaks equality.
    b.doors = 5;
    QVERIFY(a != b);
    b = sampleVehicle();
    // Doubles are compared exactly; a difference of 1e-8 makes the vehicles unequal.
    b.tyrePressureFront = 32.50000001;
    QVERIFY(a != b);

    const QString text = a.toString();
    // toString prints TypeName(field: value, ...) in column order, with null for empty optional
    // fields.
    QVERIFY2(text.startsWith(QStringLiteral("Vehicle(id: v1, vehicleType: Car, make: Ford, model: Focus, variant: null, ")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("owned: true")));
    QVERIFY(text.contains(QStringLiteral("tyrePressureFront: 32.5,")));
    // Instants print as UTC ISO text with milliseconds and a Z suffix.
    QVERIFY(text.contains(QStringLiteral("createdAt: 2024-03-01T09:30:15.000Z")));
    QVERIFY(text.endsWith(QStringLiteral("deletedAt: null)")));

    // set returns the companion, so calls can chain. Every field not set prints as absent, which
    // is distinct from null.
    const QString companion = FuelRecordsCompanion().set(&FuelRecord::kind, QStringLiteral("Fuel")).toString();
    QCOMPARE(companion, QStringLiteral("FuelRecordsCompanion(id: absent, vehicleId: absent, date: absent, kind: Fuel, "
                                       "mileage: absent, quantity: absent, costPence: absent, isFull: absent, "
                                       "place: absent, createdAt: absent, updatedAt: absent, deletedAt: absent)"));
}

void TestRecords::columnMapLeavesOutNullFields()
{
    const Vehicle v = sampleVehicle();
    // toColumns keys by SQL column name and omits fields that are null, such as vin and deleted_at
    // here.
    const ColumnMap map = v.toColumns();
    QVERIFY(!map.contains(u"vin"));
    QVERIFY(!map.contains(u"deleted_at"));
    QVERIFY(map.contains(u"mot_due"));
    // mot_due is held as whole seconds, like every instant in SQL.
    QCOMPARE(std::get<qint64>(*map.value(u"mot_due")), v.motDue->toSecsSinceEpoch());
    QCOMPARE(std::get<qint64>(*map.value(u"owned")), qint64(1));
    // 13 NOT NULL columns, plus tyre_pressure_front and mot_due.
    QCOMPARE(map.size(), 15);

    // A companion made from a whole record holds all 35 columns, with empty optional fields
    // present as SQL null.
    const ColumnMap whole = v.toCompanion().toColumns();
    QCOMPARE(whole.size(), 35);
    QVERIFY(isSqlNull(*whole.value(u"vin")));

    // The insert form holds only the 12 fields required on insert; owned, which has a default, is
    // left absent.
    VehiclesCompanion form = VehiclesCompanion::insert(v);
    QCOMPARE(form.toColumns().size(), 12);
    QVERIFY(!form.isPresent(&Vehicle::owned));
    // Setting nullopt makes a field present with the value SQL null, unlike unset, which makes it
    // absent.
    form.set(&Vehicle::variant, std::nullopt);
    QVERIFY(form.isPresent(&Vehicle::variant));
    QVERIFY(isSqlNull(*form.toColumns().value(u"variant")));
}

void TestRecords::integrityCheckMessages()
{
    // The companion lacks only createdAt, one of the five fields required when inserting service
    // records.
    ServiceRecordsCompanion companion;
    companion.set(&ServiceRecord::id, QStringLiteral("s1"))
        .set(&ServiceRecord::vehicleId, QStringLiteral("v1"))
        .set(&ServiceRecord::date, kCreated)
        .set(&ServiceRecord::updatedAt, kCreated);
    // true asks for an insert check. The failed check's message wraps the given text and adds one
    // bullet line per failing field.
    const IntegrityCheck check = test::integrityOf(companion, true);
    QVERIFY(!check.isValid());
    QCOMPARE(check.message(companion.toString()),
             QStringLiteral("Sorry, ") + companion.toString()
                 + QStringLiteral(" cannot be used for that because: \n"
                                  "• createdAt: This value was required, but isn't present\n"));
    // An update needs no required field.
    QVERIFY(test::integrityOf(companion, false).isValid());

    ServiceRecordsCompanion nulled;
    // An invalid QDateTime counts as null, so date fails as a NOT NULL column with no default,
    // while nulling the nullable notes passes.
    nulled.set(&ServiceRecord::date, QDateTime()).set(&ServiceRecord::notes, std::nullopt);
    const IntegrityCheck update = test::integrityOf(nulled, false);
    QCOMPARE(update.failures().size(), 1);
    QCOMPARE(update.failures().front().field, QStringLiteral("date"));
    QCOMPARE(update.failures().front().message,
             QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted."));

    ServiceRecord whole;
    whole.id = "s1", whole.vehicleId = "v1", whole.date = kCreated, whole.createdAt = kCreated, whole.updatedAt = kCreated;
    // A record with all required fields and no optional ones passes the insert check.
    QVERIFY(test::integrityOf(whole, true).isValid());

    // An empty id is no id: the insert form and a whole record both fail on it.
    ServiceRecord emptyId = whole;
    emptyId.id.clear();
    // Both the insert form and the record itself must report exactly one failure, on id.
    for (const IntegrityCheck &noKey : {test::integrityOf(ServiceRecordsCompanion::insert(emptyId), true),
                                        test::integrityOf(emptyId, true)}) {
        QCOMPARE(noKey.failures().size(), 1);
        QCOMPARE(noKey.failures().front().field, QStringLiteral("id"));
        QCOMPARE(noKey.failures().front().message, QStringLiteral("This value was required, but isn't present"));
    }
}

void TestRecords::integrityCheckNamesEachMissingField_data()
{
    QTest::addColumn<QString>("field");
    for (const char *f : {"id", "provider", "membershipNumber", "serviceTypes", "renewalDate", "emergencyPhone",
                          "createdAt", "updatedAt"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestRecords::integrityCheckNamesEachMissingField()
{
    QFETCH(QString, field);
    // The baseline must pass first, so the single failure below can only come from the field
    // removed.
    const BreakdownCover cover = BreakdownCover::fromJson(fullJson("breakdown_covers"));
    BreakdownCoversCompanion companion = BreakdownCoversCompanion::insert(cover);
    QVERIFY(test::integrityOf(companion, true).isValid());
    BreakdownCoversCompanion without = companion;
    // Exactly one of these lines matches the row's field; unset makes that field absent again.
    if (field == u"id") without.unset(&BreakdownCover::id);
    if (field == u"provider") without.unset(&BreakdownCover::provider);
    if (field == u"membershipNumber") without.unset(&BreakdownCover::membershipNumber);
    if (field == u"serviceTypes") without.unset(&BreakdownCover::serviceTypes);
    if (field == u"renewalDate") without.unset(&BreakdownCover::renewalDate);
    if (field == u"emergencyPhone") without.unset(&BreakdownCover::emergencyPhone);
    if (field == u"createdAt") without.unset(&BreakdownCover::createdAt);
    if (field == u"updatedAt") without.unset(&BreakdownCover::updatedAt);
    const IntegrityCheck check = test::integrityOf(without, true);
    QCOMPARE(check.failures().size(), 1);
    QCOMPARE(check.failures().front().field, field);
    QCOMPARE(check.failures().front().message, QStringLiteral("This value was required, but isn't present"));
}

void TestRecords::mapReadsByNameAndPrefix()
{
    // No database is needed to map a row, so the table is built with a null pointer.
    const Table<Garage> garages(nullptr);
    // Column names carry the g. prefix and come in a different order from the table's columns,
    // with notes first, so columns are found by name, not by position.
    auto names = std::make_shared<QStringList>(QStringList{"g.notes", "g.id", "g.name", "g.created_at", "g.updated_at"});
    // The null notes value becomes an empty optional. created_at 10 and updated_at -1 are seconds.
    const SqlRow row(names, {SqlValue{}, QStringLiteral("g1"), QStringLiteral("Smiths"), qint64(10), qint64(-1)});
    const Garage g = test::readRow(garages, row, QStringLiteral("g"));
    QCOMPARE(g.id, QStringLiteral("g1"));
    QCOMPARE(g.name, QStringLiteral("Smiths"));
    QCOMPARE(g.createdAt, QDateTime::fromSecsSinceEpoch(10, Qt::UTC));
    // -1 s reads back as -1000 ms: stored seconds are multiplied by 1000.
    QCOMPARE(g.updatedAt.toMSecsSinceEpoch(), qint64(-1000));
    QVERIFY(!g.phone && !g.notes && !g.deletedAt);

    // Without the prefix nothing is found: the NOT NULL id fails.
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, test::readRow(garages, row));
    // With plain names the row is found, but name is null in a NOT NULL column, so reading throws.
    auto plain = std::make_shared<QStringList>(QStringList{"id", "name", "created_at", "updated_at"});
    QVERIFY_THROWS_EXCEPTION(RecordFormatError,
                             test::readRow(garages, SqlRow(plain, {QStringLiteral("g1"), SqlValue{}, qint64(1), qint64(1)})));
}

void TestRecords::tableObjectIdentity()
{
    const Table<Vehicle> live(nullptr);
    // Two unaliased table objects for the same record type are equal and hash alike.
    QVERIFY(live == Table<Vehicle>(nullptr));
    QCOMPARE(qHash(live), qHash(Table<Vehicle>(nullptr)));
    // An alias changes only the name used in queries; the entity name stays the SQL table name.
    const Table<Vehicle> excluded(nullptr, QStringLiteral("excluded"));
    QCOMPARE(excluded.aliasedName(), QStringLiteral("excluded"));
    QCOMPARE(excluded.entityName(), QStringLiteral("vehicles"));
    QCOMPARE(live.aliasedName(), QStringLiteral("vehicles"));
    // Equality takes the alias into account: the aliased and plain objects differ, and two objects
    // with the same alias are equal.
    QVERIFY(!(excluded == live));
    QVERIFY(excluded == Table<Vehicle>(nullptr, QStringLiteral("excluded")));
    QCOMPARE(live.info().keyColumn().name, QStringLiteral("id"));
    // Table objects built on another table's schema are not equal to a vehicles table object.
    QVERIFY(!(TableBase(Garage::schema().info(), nullptr) == live));
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
