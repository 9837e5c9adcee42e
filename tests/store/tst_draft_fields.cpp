/*
 * Checks in two ways that each stored record type keeps all of its fields. The layout test sorts
 * the columns a record's schema declares by their offset in the record and walks them in one pass:
 * a field with no column shows as a gap, and a field claimed twice shows as an overlap. The save
 * test takes each case, saves a fully filled draft through the repository in a fresh fixture and
 * reads back the one stored row as JSON. It first checks that the hand-written expectation names
 * exactly the schema's editable fields, then compares those fields one by one.
 */
#include "support/repository_fixture.h"

#include "store/table_schema.h"

#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace peld;
using namespace peld::test;

namespace {

// The expectations give each date as epoch milliseconds, because they are compared with the values
// in the stored record's JSON.
qint64 ms(const QDateTime &t) { return t.toMSecsSinceEpoch(); }

// The stored record of the one row of `table`, as JSON, without its id and stamps.
template <typename R>
QJsonObject storedFields(RepositoryFixture &f, const Table<R> &table)
{
    const std::vector<R> rows = f.allRows(table);
    // Any row count but one gives an empty object, so every expected key then reads as undefined
    // and fails the comparison instead of a row being picked at random.
    if (rows.size() != 1)
        return {};
    QJsonObject json = rows.front().toJson();
    for (const char *key : {"id", "createdAt", "updatedAt", "deletedAt"})
        json.remove(QLatin1String(key));
    return json;
}

// The record fields a save fills: all of them but the id and the stamps.
template <typename R>
QStringList editableFields()
{
    QStringList fields;
    // Names come from the schema's columns, so a record field with no column is absent here; the
    // layout test is what catches that case.
    for (const ColumnInfo &c : R::schema().info().columns())
        fields << c.field;
    for (const char *key : {"id", "createdAt", "updatedAt", "deletedAt"})
        fields.removeOne(QLatin1String(key));
    // Sorted because the save test compares this whole list with the sorted keys of an
    // expectation, and list equality depends on order.
    fields.sort();
    return fields;
}

// What is wrong with how the columns of R cover its fields, or nothing. Laid side by side
// in the order they lie in the record, the fields the columns hold must fill the record
// with nothing between them but the padding their alignment needs: a field that no column
// holds (which no save, read or sync would carry) leaves a gap, and two columns on one field
// overlap. Only a flag just after another flag could hide in padding.
template <typename R>
QString layoutProblem()
{
    const TableSchema<R> &schema = R::schema();
    QList<std::pair<FieldPlace, QString>> fields;
    for (int i = 0; i < schema.columnCount(); ++i)
        fields.append({schema.place(i), schema.info().column(i).field});
    // Sorting by offset lets one pass check that each field starts where the previous one ends,
    // whatever order the schema lists its columns in.
    std::sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return a.first.offset < b.first.offset; });
    // Rounds up to a multiple of the alignment; for example, at 13 with alignment 8 gives (13 + 7)
    // / 8 * 8 = 16.
    const auto alignedUp = [](qsizetype at, qsizetype alignment) { return (at + alignment - 1) / alignment * alignment; };
    // One past the last byte of the previous field; it starts at 0 so the first field must lie at
    // the record's start.
    qsizetype end = 0;
    QString before = QStringLiteral("the start");
    for (const auto &[place, field] : std::as_const(fields)) {
        // A start before the previous field's end means two columns claim the same bytes, as with
        // two columns on one field.
        if (place.offset < end)
            return QStringLiteral("%1 overlaps %2").arg(field, before);
        // Only the padding the next field's alignment needs may lie between fields. For example,
        // after a flag ending at 9, an 8-aligned field must start at 16; a start at 24 means eight
        // bytes hold a field that no column names.
        if (place.offset != alignedUp(end, place.alignment))
            return QStringLiteral("a field without a column lies between %1 and %2").arg(before, field);
        end = place.offset + place.size;
        before = field;
    }
    // The record's size must equal the last field's end rounded up to the record's alignment;
    // anything more is a trailing field with no column. With no columns at all, end stays 0, so
    // every record fails here.
    if (alignedUp(end, qsizetype(alignof(R))) != qsizetype(sizeof(R)))
        return QStringLiteral("a field without a column lies after %1").arg(before);
    return {};
}

// One save case; name labels failures and the lambda gives the stored fields with id and stamps
// removed.
struct Case {
    const char *name;
    // Saves a draft with every field filled and gives the stored fields.
    std::function<QJsonObject(RepositoryFixture &)> save;
    // What the save must store, written out by hand.
    QJsonObject expected;
    // The schema's editable field names, which the expectation's sorted keys must equal before
    // anything is saved.
    QStringList editable;
};

// Each lambda fills a draft, saves it with std::nullopt as the second argument and reads back the
// single row of the matching table.
QList<Case> cases()
{
    QList<Case> result;

    result.append({"vehicle",
                   [](RepositoryFixture &f) {
                       // The draft comes from fullVehicleDraft in the fixture, so the values below
                       // must be kept in step with whatever it sets.
                       await(f.repo.saveVehicle(fullVehicleDraft(), std::nullopt));
                       return storedFields(f, f.db->vehicles());
                   },
                   QJsonObject{{"vehicleType", "Car"},
                               {"make", "Skoda"},
                               {"model", "Octavia"},
                               {"variant", "vRS"},
                               {"engineType", "Diesel"},
                               {"engineCapacityCc", 1968},
                               {"gearbox", "Automatic"},
                               {"drive", "AWD"},
                               {"doors", 4},
                               {"yearManufactured", 2021},
                               {"registration", "XY21 ZZZ"},
                               {"vin", "TMBJJ7NE1M0000001"},
                               {"colour", "Grey"},
                               {"motDue", ms(day(2027, 1, 2))},
                               {"taxDue", ms(day(2027, 2, 3))},
                               {"insuranceDue", ms(day(2027, 3, 4))},
                               {"serviceDue", ms(day(2027, 4, 5))},
                               {"serviceDueMileage", 40000},
                               {"soldDate", ms(day(2028, 5, 6))},
                               {"sornDate", ms(day(2028, 6, 7))},
                               {"purchasePricePence", 1999900},
                               {"salePricePence", 1500000},
                               {"purchaseDate", ms(day(2022, 7, 8))},
                               {"owned", false},
                               {"tyreSizeFront", "225/40 R18"},
                               {"tyreSizeRear", "225/45 R18"},
                               {"tyrePressureFront", 2.4},
                               {"tyrePressureFrontUnit", "Bar"},
                               {"tyrePressureRear", 36.5},
                               {"tyrePressureRearUnit", "PSI"},
                               {"locationId", "loc-1"}},
                   editableFields<Vehicle>()});

    result.append({"service record",
                   [](RepositoryFixture &f) {
                       ServiceRecordDraft d;
                       d.date = day(2025, 9, 10);
                       d.mileage = 51234;
                       d.costPence = 23950;
                       d.garage = QStringLiteral("Kwik Fit");
                       d.garageId = QStringLiteral("garage-7");
                       d.notes = QStringLiteral("Brake pads");
                       // The vehicle id is given to the call rather than set in the draft, yet the
                       // expectation lists vehicleId, so the save has to copy it into the record.
                       await(f.repo.addServiceRecord(QStringLiteral("vehicle-3"), d));
                       return storedFields(f, f.db->serviceRecords());
                   },
                   QJsonObject{{"vehicleId", "vehicle-3"},
                               {"date", ms(day(2025, 9, 10))},
                               {"mileage", 51234},
                               {"costPence", 23950},
                               {"garage", "Kwik Fit"},
                               {"garageId", "garage-7"},
                               {"notes", "Brake pads"}},
                   editableFields<ServiceRecord>()});

    result.append({"fuel record",
                   [](RepositoryFixture &f) {
                       FuelRecordDraft d;
                       d.date = day(2025, 10, 11);
                       d.kind = QStringLiteral("Charge");
                       d.mileage = 60001;
                       d.quantity = 41.25;
                       d.costPence = 1234;
                       d.isFull = false;
                       d.place = QStringLiteral("Home charger");
                       await(f.repo.addFuelRecord(QStringLiteral("vehicle-4"), d));
                       return storedFields(f, f.db->fuelRecords());
                   },
                   QJsonObject{{"vehicleId", "vehicle-4"},
                               {"date", ms(day(2025, 10, 11))},
                               {"kind", "Charge"},
                               {"mileage", 60001},
                               {"quantity", 41.25},
                               {"costPence", 1234},
                               {"isFull", false},
                               {"place", "Home charger"}},
                   editableFields<FuelRecord>()});

    result.append({"garage",
                   [](RepositoryFixture &f) {
                       // Built by position, so the order of these strings must follow the draft's
                       // member order; the expectation below shows which field each one must land
                       // in.
                       const GarageDraft d{QStringLiteral("Smiths Motors"), QStringLiteral("01234 567890"),
                                           QStringLiteral("desk@smiths.example"), QStringLiteral("1 High Street"),
                                           QStringLiteral("https://smiths.example"), QStringLiteral("Closed Sundays")};
                       await(f.repo.saveGarage(d, std::nullopt));
                       return storedFields(f, f.db->garages());
                   },
                   QJsonObject{{"name", "Smiths Motors"},
                               {"phone", "01234 567890"},
                               {"email", "desk@smiths.example"},
                               {"address", "1 High Street"},
                               {"website", "https://smiths.example"},
                               {"notes", "Closed Sundays"}},
                   editableFields<Garage>()});

    result.append({"location",
                   [](RepositoryFixture &f) {
                       const LocationDraft d{QStringLiteral("Lock-up"), QStringLiteral("Garage"),
                                             QStringLiteral("AB1 2CD"), QStringLiteral("Mill Lane"),
                                             QStringLiteral("Key with neighbour")};
                       await(f.repo.saveLocation(d, std::nullopt));
                       return storedFields(f, f.db->storageLocations());
                   },
                   QJsonObject{{"name", "Lock-up"},
                               {"locationType", "Garage"},
                               {"postcode", "AB1 2CD"},
                               {"roadName", "Mill Lane"},
                               {"notes", "Key with neighbour"}},
                   editableFields<StorageLocation>()});

    result.append({"insurance policy",
                   [](RepositoryFixture &f) {
                       // Built by position as well: the vehicle id, the two dates and the cost sit
                       // among the strings, so reordering the draft's members would move values
                       // into other fields.
                       const InsuranceDraft d{QStringLiteral("vehicle-5"),     QStringLiteral("Harbour Mutual"),
                                              QStringLiteral("HM-778"),        QStringLiteral("Third party"),
                                              day(2026, 1, 1),                 day(2026, 12, 31),
                                              QStringLiteral("0800 111"),      QStringLiteral("claims@harbour.example"),
                                              QStringLiteral("https://harbour.example/claims"), qint64(45600),
                                              QStringLiteral("Named driver")};
                       await(f.repo.saveInsurancePolicy(d, std::nullopt));
                       return storedFields(f, f.db->insurancePolicyRecords());
                   },
                   QJsonObject{{"vehicleId", "vehicle-5"},
                               {"company", "Harbour Mutual"},
                               {"policyNumber", "HM-778"},
                               {"policyType", "Third party"},
                               {"startDate", ms(day(2026, 1, 1))},
                               {"endDate", ms(day(2026, 12, 31))},
                               {"claimsPhone", "0800 111"},
                               {"claimsEmail", "claims@harbour.example"},
                               {"claimsWebsite", "https://harbour.example/claims"},
                               {"annualCostPence", 45600},
                               {"notes", "Named driver"}},
                   editableFields<InsurancePolicyRecord>()});

    result.append({"breakdown cover",
                   [](RepositoryFixture &f) {
                       const BreakdownDraft d{QStringLiteral("Green Flag"), QStringLiteral("GF-42"),
                                              QStringLiteral("Roadside, Recovery"), day(2027, 2, 28),
                                              QStringLiteral("0800 999")};
                       await(f.repo.saveBreakdownCover(d, std::nullopt));
                       return storedFields(f, f.db->breakdownCovers());
                   },
                   QJsonObject{{"provider", "Green Flag"},
                               {"membershipNumber", "GF-42"},
                               {"serviceTypes", "Roadside, Recovery"},
                               {"renewalDate", ms(day(2027, 2, 28))},
                               {"emergencyPhone", "0800 999"}},
                   editableFields<BreakdownCover>()});
    return result;
}

} // namespace

// Runs the layout check over every record type and the save check over each record type that has a
// draft case.
class TestDraftFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFieldOfEachRecordHasOneColumn_data();
    void everyFieldOfEachRecordHasOneColumn();
    void savingADraftStoresEveryField();
};

// One row per record type, including the photo and document types that have no save case; each
// row's problem text is worked out here, as the data is built.
void TestDraftFields::everyFieldOfEachRecordHasOneColumn_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("vehicle") << layoutProblem<Vehicle>();
    QTest::newRow("service record") << layoutProblem<ServiceRecord>();
    QTest::newRow("vehicle photo") << layoutProblem<VehiclePhoto>();
    QTest::newRow("fuel record") << layoutProblem<FuelRecord>();
    QTest::newRow("vehicle document") << layoutProblem<VehicleDocument>();
    QTest::newRow("breakdown cover") << layoutProblem<BreakdownCover>();
    QTest::newRow("garage") << layoutProblem<Garage>();
    QTest::newRow("storage location") << layoutProblem<StorageLocation>();
    QTest::newRow("insurance policy") << layoutProblem<InsurancePolicyRecord>();
}

void TestDraftFields::everyFieldOfEachRecordHasOneColumn()
{
    QFETCH(QString, problem);
    // An empty string means the layout is whole; otherwise the comparison failure shows the
    // problem text.
    QCOMPARE(problem, QString());
}

void TestDraftFields::savingADraftStoresEveryField()
{
    // All cases run in one test function, so the first failing QVERIFY2 returns and skips the
    // cases after it.
    for (const Case &c : cases()) {
        QStringList written = c.expected.keys();
        written.sort();
        // Fails before saving when the schema gains a field that the expectation does not list, or
        // the reverse, so a new field cannot slip past the check.
        QVERIFY2(written == c.editable, c.name); // the expectation names every editable field
        // A fresh fixture per case, so storedFields finds only the one row this save made.
        RepositoryFixture f;
        const QJsonObject stored = c.save(f);
        // Compared key by key so that a failure names both the case and the field.
        for (const QString &key : std::as_const(written))
            QVERIFY2(stored.value(key) == c.expected.value(key), qPrintable(QStringLiteral("%1: %2").arg(c.name, key)));
    }
}

// Runs the tests with a non-GUI application object, since nothing here needs windows.
QTEST_GUILESS_MAIN(TestDraftFields)
#include "tst_draft_fields.moc"
