/*
 * Tests the built-in table of vehicle makes for each built-in type and VehicleMakeService, which
 * stores custom make and type pairs as a JSON array in a SettingsStore. init creates a fresh
 * settings file, resets the clock and adds the custom vehicle type Quad. The make service is built
 * on the type service so that type names resolve to their canonical form. makesForType combines
 * the table with stored entries. Further tests cover the order in which add refuses input, the
 * 2000-item cap, case-insensitive removal, item-by-item parsing and per-entry merging.
 */
#include "core/settings_store.h"
#include "core/vehicle_type_names.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_make_table.h"
#include "records/vehicle_type_service.h"
#include "support/fixed_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace peld;

namespace {

// Builds one stored item with a default stamp; passing deleted as true makes it a tombstone.
QJsonObject item(const QString &make, const QString &type, const QString &stamp = "2026-01-01T00:00:00Z",
                 bool deleted = false)
{
    return QJsonObject{{"make", make}, {"type", type}, {"updatedAt", stamp}, {"deleted", deleted}};
}

// Builds an in-memory entry with stamp zero, for calls that match by make, type and deleted flag.
VehicleMakeEntry entry(const QString &make, const QString &type, bool deleted = false)
{
    return VehicleMakeEntry{make, type, 0, deleted};
}

// Each name must sort strictly after the previous one when lower-cased, so case-only duplicates
// also fail.
bool lowerSorted(const QStringList &names)
{
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (!(names.at(i - 1).toLower() < names.at(i).toLower()))
            return false;
    }
    return true;
}

} // namespace

class TestVehicleMakes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void tableAsGiven_data();
    void tableAsGiven();
    void tableHoldsEveryNameOnce();
    void makesForTypes_data();
    void makesForTypes();
    void addRefusesInOrder_data();
    void addRefusesInOrder();
    void addStoresCanonicalTypeAndKeyOrder();
    void tombstoneStillAddableAtTheCap();
    void removeIgnoresCaseAndKeepsStoredCase();
    void storedValueReadItemByItem();
    void mergeDecidesPerEntry();
    void mergeConsidersTheFirst2000Items();

private:
    QString stored() const { return settings->text(QLatin1String(VehicleMakeService::settingsKey)).value_or(QString()); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> settings;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30, 250), Qt::UTC)};
    std::unique_ptr<VehicleTypeService> types;
    std::unique_ptr<VehicleMakeService> makes;
};

void TestVehicleMakes::init()
{
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30, 250), Qt::UTC));
    dir = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.json")));
    types = std::make_unique<VehicleTypeService>(*settings, clock);
    makes = std::make_unique<VehicleMakeService>(*settings, *types, clock);
    // The custom type lets tests check makes offered for, and added under, a type that is not
    // built in.
    QVERIFY(!types->add(QStringLiteral("Quad")));
}

void TestVehicleMakes::tableAsGiven_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Rows follow the built-in type order, because each table list is paired with the built-in
    // name at the same index.
    QTest::newRow("Car") << 0 << 396 << "Abarth" << "Škoda";
    QTest::newRow("Motorcycle") << 1 << 208 << "Ace" << "ČZ";
    QTest::newRow("HGV / Truck") << 2 << 184 << "AEC" << "Škoda";
    QTest::newRow("Bus") << 3 << 156 << "ACF-Brill" << "Škoda";
    QTest::newRow("Tractor") << 4 << 108 << "Advance-Rumely" << "Škoda";
    QTest::newRow("Van / LGV / Pickup") << 5 << 108 << "Arrival" << "Wuling";
    QTest::newRow("Motorhome") << 6 << 73 << "Adria" << "Winnebago";
    QTest::newRow("Campervan") << 7 << 38 << "Adria" << "Winnebago";
}

void TestVehicleMakes::tableAsGiven()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const VehicleMakeTable::TypeMakes &list = VehicleMakeTable::lists().at(index);
    QCOMPARE(list.type, VehicleTypeNames::builtIn().at(index));
    QCOMPARE(list.makes.size(), count);
    QCOMPARE(list.makes.first(), first);
    QCOMPARE(list.makes.last(), last);
    QVERIFY(lowerSorted(list.makes));
    // With no stored entries, makesForType for a built-in type returns that type's table list
    // unchanged.
    QCOMPARE(peld::makesForType(list.type), list.makes);
}

void TestVehicleMakes::tableHoldsEveryNameOnce()
{
    QCOMPARE(VehicleMakeTable::lists().size(), 8);
    int total = 0;
    QSet<QString> distinct;
    for (const VehicleMakeTable::TypeMakes &list : VehicleMakeTable::lists()) {
        total += int(list.makes.size());
        for (const QString &make : list.makes)
            distinct.insert(make.toLower());
    }
    // Names repeat across types, so the 1271 listed names collapse to 941 when compared without
    // case. Where two types spell a make differently, makesForType with no type keeps only one
    // spelling.
    QCOMPARE(total, 1271);
    QCOMPARE(distinct.size(), 941);
    QVERIFY(VehicleMakeTable::makesOf("HGV / Truck").contains("LIAZ"));
    QVERIFY(VehicleMakeTable::makesOf("Bus").contains("LiAZ"));
    const QStringList all = peld::makesForType(std::nullopt);
    QCOMPARE(all.size(), 941);
    QVERIFY(all.contains("LIAZ") && !all.contains("LiAZ"));
    // Names with punctuation and accents must be held character for character.
    for (const char *exact : {"Caravans International (CI)", "J.I. Case", "Gräf & Stift", "Zündapp", "Font Vendôme"})
        QVERIFY2(all.contains(QString::fromUtf8(exact)), exact);
}

void TestVehicleMakes::makesForTypes_data()
{
    QTest::addColumn<QVariant>("type"); // nothing for no type
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("truck") << QVariant("truck") << 185 << QStringList{"Zeta Haulage", "Volvo"}
                           << QStringList{"Gone", "Quadzilla", "bmw"};
    QTest::newRow("HGV in another case") << QVariant("hgv / TRUCK") << 185 << QStringList{"Zeta Haulage"}
                                         << QStringList{};
    QTest::newRow("car keeps the table's BMW") << QVariant("Car") << 396 << QStringList{"BMW"} << QStringList{"bmw"};
    // A custom type, like no type, is offered every distinct table make plus every live custom
    // make, dropping case duplicates: 941 plus two gives 943.
    QTest::newRow("custom type") << QVariant("Quad") << 943 << QStringList{"Zeta Haulage", "Quadzilla", "LIAZ"}
                                 << QStringList{"Gone", "bmw", "LiAZ"};
    QTest::newRow("no type") << QVariant() << 943 << QStringList{"Zeta Haulage", "Quadzilla"} << QStringList{"Gone"};
}

void TestVehicleMakes::makesForTypes()
{
    QFETCH(QVariant, type);
    QFETCH(int, count);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The owners list adds one live truck make, one deleted truck make, a lower-case copy of a car
    // table make and two makes under the custom type. For a built-in type the table list gains
    // only that type's live custom makes: 184 plus one gives 185.
    const QList<VehicleMakeEntry> owners{entry("Zeta Haulage", "HGV / Truck"), entry("Gone", "HGV / Truck", true),
                                         entry("bmw", "Car"), entry("Quadzilla", "Quad"),
                                         entry("zeta haulage", "Quad")};
    const QStringList offered =
        peld::makesForType(type.isValid() ? std::optional<QString>(type.toString()) : std::nullopt, owners);
    QCOMPARE(offered.size(), count);
    QVERIFY(lowerSorted(offered));
    for (const QString &make : present)
        QVERIFY2(offered.contains(make), qPrintable(make));
    for (const QString &make : absent)
        QVERIFY2(!offered.contains(make), qPrintable(make));
    // Accented capitals sort after every name from a to z.
    if (offered.contains("Škoda"))
        QVERIFY(offered.indexOf("Škoda") > offered.indexOf(offered.contains("Zotye") ? "Zotye" : "ZIL"));
}

void TestVehicleMakes::addRefusesInOrder_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("message");
    // One character over the 40-character limit for a make.
    const QString tooLong(41, u'm');
    // add checks in a fixed order: a blank make, the make length, a missing type, an unlisted type
    // and then a duplicate. Each row fails only at the first check it reaches.
    QTest::newRow("no make, no type") << "  " << QVariant() << "Enter a make";
    QTest::newRow("long make, unknown type") << tooLong << QVariant("Hovercraft") << "Keep it to 40 characters or fewer";
    QTest::newRow("40 characters") << QString(40, u'm') << QVariant("Car") << "";
    QTest::newRow("no type") << "Acme" << QVariant() << "Choose a type";
    QTest::newRow("blank type") << "Acme" << QVariant("  ") << "Choose a type";
    QTest::newRow("unknown type, listed make") << "BMW" << QVariant("Hovercraft") << "Choose a type from the list";
    // The type is not tidied, so surrounding spaces leave it unmatched even though the custom type
    // exists.
    QTest::newRow("custom type with spaces") << "Acme" << QVariant(" Quad ") << "Choose a type from the list";
    QTest::newRow("table make") << "bmw" << QVariant("Car") << "That make is already in the list for that type";
    QTest::newRow("table make by alias") << " volvo " << QVariant("truck") << "That make is already in the list for that type";
    // For a custom type every table make counts as already listed, but for a built-in type only
    // that type's list does, so the same make is accepted under another type.
    QTest::newRow("any table make for a custom type") << "Scania" << QVariant("quad")
                                                       << "That make is already in the list for that type";
    QTest::newRow("table make of another type") << "Scania" << QVariant("Car") << "";
    QTest::newRow("new make") << "Acme  Motors" << QVariant("car") << "";
}

void TestVehicleMakes::addRefusesInOrder()
{
    QFETCH(QString, make);
    QFETCH(QVariant, type);
    QFETCH(QString, message);
    QSignalSpy announced(makes.get(), &VehicleMakeService::changed);
    QCOMPARE(makes->add(make, type.isValid() ? std::optional<QString>(type.toString()) : std::nullopt).value_or(QString()),
             message);
    QCOMPARE(announced.count(), message.isEmpty() ? 1 : 0);
    QCOMPARE(makes->custom().size(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        // The same make and type again is refused, in any letter case.
        QCOMPARE(makes->add(make.toUpper(), type.toString()), std::optional<QString>("That make is already in the list for that type"));
    }
}

void TestVehicleMakes::addStoresCanonicalTypeAndKeyOrder()
{
    // The make is tidied, the type is stored in its canonical built-in spelling, and the keys are
    // written in make, type, updatedAt, deleted order.
    QVERIFY(!makes->add(QStringLiteral(" Acme   Motors "), QStringLiteral("car")));
    QCOMPARE(stored(), QStringLiteral(R"([{"make":"Acme Motors","type":"Car","updatedAt":"2026-03-14T12:00:30.250Z","deleted":false}])"));
    // makesFor matches the type in any letter case.
    QVERIFY(makes->makesFor(QStringLiteral("CAR")).contains("Acme Motors"));
    QVERIFY(!makes->makesFor(QStringLiteral("Bus")).contains("Acme Motors"));
    QCOMPARE(makes->exportEntries().at(0).toObject(), item("Acme Motors", "Car", "2026-03-14T12:00:30.250Z"));
}

void TestVehicleMakes::tombstoneStillAddableAtTheCap()
{
    QJsonArray full;
    // 1999 live items plus one tombstone fill the 2000-item cap.
    for (int i = 0; i < 1999; ++i)
        full.append(item(QStringLiteral("Make %1").arg(i), "Quad"));
    full.append(item("Old Make", "Car", "2026-01-01T00:00:00Z", true));
    settings->setText(QLatin1String(VehicleMakeService::settingsKey), QJsonDocument(full).toJson());
    // A new pair is refused at the cap. Reviving the tombstone adds no item, so it is accepted and
    // takes the new letter case in place.
    QCOMPARE(makes->add(QStringLiteral("New Make"), QStringLiteral("Car")), std::optional<QString>("Too many entries"));
    QVERIFY(!makes->add(QStringLiteral("old make"), QStringLiteral("car")));
    const QList<VehicleMakeEntry> all = makes->entries();
    QCOMPARE(all.size(), 2000);
    QCOMPARE(all.last().make, QStringLiteral("old make"));
    QVERIFY(!all.last().deleted);
}

void TestVehicleMakes::removeIgnoresCaseAndKeepsStoredCase()
{
    QVERIFY(!makes->add(QStringLiteral("Acme"), QStringLiteral("Car")));
    QVERIFY(!makes->add(QStringLiteral("Acme"), QStringLiteral("Bus")));
    QSignalSpy announced(makes.get(), &VehicleMakeService::changed);
    // A pair that is not stored changes nothing and is not announced.
    QVERIFY(!makes->remove(entry("Acme", "Tractor")));
    QCOMPARE(announced.count(), 0);
    clock.advanceMs(1000);
    // Removal matches make and type ignoring case but keeps the stored spelling, marking the item
    // deleted with the clock time one second later.
    QVERIFY(!makes->remove(entry("ACME", "car")));
    QCOMPARE(announced.count(), 1);
    const QList<VehicleMakeEntry> all = makes->entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).make, QStringLiteral("Acme"));
    QCOMPARE(all.at(0).type, QStringLiteral("Car"));
    QVERIFY(all.at(0).deleted);
    QCOMPARE(reference_entry::formatStamp(all.at(0).updatedAt), QStringLiteral("2026-03-14T12:00:31.250Z"));
    QCOMPARE(makes->custom().size(), 1);
    // A pair that is already deleted is not removed again, so there is no second announcement.
    QVERIFY(!makes->remove(entry("acme", "car")));
    QCOMPARE(announced.count(), 1);
}

void TestVehicleMakes::storedValueReadItemByItem()
{
    // A stored value that is not an array yields no entries.
    settings->setText(QLatin1String(VehicleMakeService::settingsKey), QStringLiteral(R"({"make":"Acme"})"));
    QVERIFY(makes->entries().isEmpty());
    // A 41-character make, a 31-character type, a non-object and an item with no type are dropped.
    // The last item is tidied and its alias is resolved to the canonical built-in type.
    const QJsonArray items{item(QString(41, u'm'), "Car"), item("Acme", QString(31, u't')), QJsonValue("Acme"),
                           QJsonObject{{"make", "Acme"}}, item(" Acme ", " truck ")};
    settings->setText(QLatin1String(VehicleMakeService::settingsKey), QJsonDocument(items).toJson());
    const QList<VehicleMakeEntry> read = makes->entries();
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.at(0).make, QStringLiteral("Acme"));
    QCOMPARE(read.at(0).type, QStringLiteral("HGV / Truck"));
}

void TestVehicleMakes::mergeDecidesPerEntry()
{
    settings->setText(QLatin1String(VehicleMakeService::settingsKey),
                      QJsonDocument(QJsonArray{item("Acme", "Car", "2026-01-01T00:00:00.900Z"),
                                               item("Zed", "Bus", "2026-01-01T00:00:00Z", true)})
                          .toJson());
    QSignalSpy announced(makes.get(), &VehicleMakeService::changed);
    // Incoming types are resolved to canonical names, and visible lists each newly shown make
    // followed by its type in brackets.
    const ReferenceMerge merged =
        makes->mergeEntries(QJsonArray{item("Tesla", "car"), item("ACME", "CAR", "2026-01-01T00:00:00.100Z", true),
                                       item("zed", "bus", "2026-01-02T00:00:00Z"), item("Volvo", "truck"),
                                       item(QString(41, u'm'), "Car"), item("Long type", QString(31, u't'))});
    // The uppercase tombstone loses to the local car item because stamps are compared to the whole
    // second and the local item wins a tie. The newer zed revives the local tombstone in its own
    // case, and the over-long items are skipped.
    QCOMPARE(merged.visible, (QStringList{"Tesla (Car)", "zed (Bus)", "Volvo (HGV / Truck)"}));
    QCOMPARE(announced.count(), 1);
    const QList<VehicleMakeEntry> all = makes->entries();
    // There are four entries: the two local ones in place, then the two new makes appended in
    // incoming order.
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.at(0).make, QStringLiteral("Acme"));
    QVERIFY(!all.at(0).deleted);
    QCOMPARE(all.at(1).make, QStringLiteral("zed"));
    QCOMPARE(all.at(2).type, QStringLiteral("Car"));
    // A merge of a non-array adds nothing and emits no signal.
    QCOMPARE(makes->mergeEntries(QJsonObject{}).visible, QStringList{});
    QCOMPARE(announced.count(), 1);
}

void TestVehicleMakes::mergeConsidersTheFirst2000Items()
{
    QJsonArray incoming;
    // Only the first 2000 incoming items are considered, so makes 2000 to 2099 are never added.
    for (int i = 0; i < 2100; ++i)
        incoming.append(item(QStringLiteral("Make %1").arg(i), "Quad"));
    const ReferenceMerge merged = makes->mergeEntries(incoming);
    QCOMPARE(merged.visible.size(), 2000);
    QCOMPARE(merged.visible.last(), QStringLiteral("Make 1999 (Quad)"));
    QCOMPARE(makes->entries().size(), 2000);
}

QTEST_GUILESS_MAIN(TestVehicleMakes)
#include "tst_vehicle_makes.moc"
