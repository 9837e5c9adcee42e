/*
 * Exercises the vehicle and location custom type lists, which TypeListService keeps as JSON arrays
 * of name, updatedAt and deleted items in a SettingsStore. init creates a fresh temporary settings
 * file and resets the FixedClock. It then builds both services on that one store and clock, so
 * every test starts empty with a known stamp. The tests cover tidying and refusing names on add,
 * tombstones left by remove, reading an older text-list key and tolerant parsing of bad items and
 * stamps. They also cover merging entries from elsewhere, decided per entry by stamp and limited
 * by a cap, and what happens when the settings file cannot be written.
 */
#include "core/settings_store.h"
#include "records/location_type_service.h"
#include "records/vehicle_type_service.h"
#include "support/fixed_clock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace peld;

namespace {


// Builds one list item as the services store it; passing deleted as true makes it a tombstone.
QJsonObject item(const QString &name, const QString &stamp, bool deleted = false)
{
    return QJsonObject{{"name", name}, {"updatedAt", stamp}, {"deleted", deleted}};
}

} // namespace

class TestTypeLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void addTidiesAndRefuses_data();
    void addTidiesAndRefuses();
    void storedFormKeepsKeyOrderAndStamps();
    void tombstoneRevivedInPlaceInNewCase();
    void removeLeavesBuiltInsAndOtherCasesAlone();
    void legacyListReadWhileNewKeyUnreadable_data();
    void legacyListReadWhileNewKeyUnreadable();
    void firstSaveCarriesLegacyNames();
    void badItemsDropOneByOne();
    void stampsReadInEveryForm_data();
    void stampsReadInEveryForm();
    void mergeDecidesPerEntry_data();
    void mergeDecidesPerEntry();
    void mergeOfNonArrayChangesNothing();
    void mergeStopsAddingAtTheCap();
    void isListedComparesCanonicalForm_data();
    void isListedComparesCanonicalForm();
    void ensureListedAddsEachNameOnce();
    void failedWriteIsReportedAndKeptForTheRun();
    void entriesSurviveARestart();

private:
    // Returns the raw stored text for a key, or an empty text when the key is absent.
    QString stored(const char *key) const { return settings->text(QLatin1String(key)).value_or(QString()); }
    QStringList storedNames(const char *key) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> settings;
    // The start time has a 250 ms fraction so that written stamps show their milliseconds.
    test::FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30, 250), Qt::UTC)};
    std::unique_ptr<VehicleTypeService> types;
    std::unique_ptr<LocationTypeService> locations;
};

void TestTypeLists::init()
{
    // The clock is reset before each test because some tests advance it, and the member lives
    // across tests.
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30, 250), Qt::UTC));
    dir = std::make_unique<QTemporaryDir>();
    // Each test gets its own temporary settings file, so stored keys never carry over between
    // tests.
    settings = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.json")));
    types = std::make_unique<VehicleTypeService>(*settings, clock);
    locations = std::make_unique<LocationTypeService>(*settings, clock);
}

// Reads back the stored array and lists each name, adding † to tombstones, so one comparison
// checks order, case and deletion together.
QStringList TestTypeLists::storedNames(const char *key) const
{
    QStringList names;
    for (const QJsonValue &v : QJsonDocument::fromJson(stored(key).toUtf8()).array())
        names << v[QLatin1String("name")].toString() + (v[QLatin1String("deleted")].toBool() ? "†" : "");
    return names;
}

void TestTypeLists::addTidiesAndRefuses_data()
{
    QTest::addColumn<bool>("vehicleList");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("custom");
    // Runs of inner whitespace collapse to one space and the ends are trimmed before any other
    // check.
    QTest::newRow("spaces tidied") << true << "  Quad   bike \t" << "" << QStringList{"Quad bike"};
    QTest::newRow("spaces only") << true << "   " << "Enter a name" << QStringList{};
    // The 30-character limit applies after tidying: 30 characters pass, 31 are refused, and 30
    // characters padded with spaces pass.
    QTest::newRow("30 characters") << true << QString(30, u'x') << "" << QStringList{QString(30, u'x')};
    QTest::newRow("31 characters") << true << QString(31, u'x') << "Keep it to 30 characters or fewer" << QStringList{};
    QTest::newRow("30 once tidied") << true << "  " + QString(30, u'x') + "  " << "" << QStringList{QString(30, u'x')};
    // A vehicle name is refused when it matches a built-in type or an alias of one, in any letter
    // case and even with extra spaces.
    QTest::newRow("alias truck") << true << "truck" << "That type already exists" << QStringList{};
    QTest::newRow("alias VAN") << true << "VAN" << "That type already exists" << QStringList{};
    QTest::newRow("built-in car") << true << "car" << "That type already exists" << QStringList{};
    QTest::newRow("built-in with spaces") << true << "  hgv /  truck" << "That type already exists" << QStringList{};
    // Vehicle aliases do not apply to the location list, which has its own reserved names such as
    // car park.
    QTest::newRow("truck is no location") << false << "truck" << "" << QStringList{"truck"};
    QTest::newRow("car park") << false << "car park" << "That type already exists" << QStringList{};
    QTest::newRow("location spaces only") << false << "  " << "Enter a name" << QStringList{};
}

void TestTypeLists::addTidiesAndRefuses()
{
    QFETCH(bool, vehicleList);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, custom);
    // Both services share the TypeListService interface; the cast gives both branches of the
    // conditional the same base reference type.
    TypeListService &list = vehicleList ? static_cast<TypeListService &>(*types) : *locations;
    QSignalSpy announced(&list, &TypeListService::changed);
    // add returns nothing on success and the refusal text otherwise, so value_or turns success
    // into an empty text.
    QCOMPARE(list.add(typed).value_or(QString()), message);
    QCOMPARE(list.custom(), custom);
    // A refused add neither announces a change nor writes the settings key.
    QCOMPARE(announced.count(), message.isEmpty() ? 1 : 0);
    if (!message.isEmpty())
        QVERIFY(!settings->contains(vehicleList ? VehicleTypeService::settingsKey : LocationTypeService::settingsKey));

    // The same name in another letter case is refused once it is listed.
    if (message.isEmpty())
        QCOMPARE(list.add(typed.toUpper()).value_or(QString()), QStringLiteral("That type already exists"));
}

void TestTypeLists::storedFormKeepsKeyOrderAndStamps()
{
    // The stored form keeps the keys in name, updatedAt, deleted order, escapes the quotes and
    // writes the clock time in UTC with milliseconds.
    QVERIFY(!types->add(QStringLiteral("Quad \"bike\"")));
    QCOMPARE(stored(VehicleTypeService::settingsKey),
             QStringLiteral(R"([{"name":"Quad \"bike\"","updatedAt":"2026-03-14T12:00:30.250Z","deleted":false}])"));
    // Removing one second later turns the item into a tombstone with a new stamp instead of
    // dropping it, and export still returns that tombstone.
    clock.advanceMs(1000);
    types->remove(QStringLiteral("Quad \"bike\""));
    QCOMPARE(stored(VehicleTypeService::settingsKey),
             QStringLiteral(R"([{"name":"Quad \"bike\"","updatedAt":"2026-03-14T12:00:31.250Z","deleted":true}])"));
    const QJsonArray exported = types->exportEntries();
    QCOMPARE(exported.size(), 1);
    QCOMPARE(exported.at(0).toObject(), item(QStringLiteral("Quad \"bike\""), "2026-03-14T12:00:31.250Z", true));

    // Microseconds written by another device are kept when the list is written again.
    settings->setText(QLatin1String(VehicleTypeService::settingsKey),
                      QStringLiteral(R"([{"name":"Trike","updatedAt":"2026-01-02T03:04:05.123456Z","deleted":false}])"));
    // Adding rewrites the whole array, and the other item's six-digit fraction must survive the
    // rewrite instead of being cut to milliseconds.
    QVERIFY(!types->add(QStringLiteral("Quad")));
    QVERIFY(stored(VehicleTypeService::settingsKey).startsWith(
        QStringLiteral(R"([{"name":"Trike","updatedAt":"2026-01-02T03:04:05.123456Z","deleted":false},)")));
}

void TestTypeLists::tombstoneRevivedInPlaceInNewCase()
{
    for (const char *name : {"Trike", "Quad", "Buggy"})
        QVERIFY(!types->add(QLatin1String(name)));
    types->remove(QStringLiteral("Quad"));
    QCOMPARE(types->custom(), (QStringList{"Trike", "Buggy"}));
    // Adding a name that has a tombstone revives that item in its old position, with the new
    // letter case, instead of appending a new item.
    QVERIFY(!types->add(QStringLiteral("quad")));
    QCOMPARE(types->custom(), (QStringList{"Trike", "quad", "Buggy"}));
    QCOMPARE(storedNames(VehicleTypeService::settingsKey), (QStringList{"Trike", "quad", "Buggy"}));
}

void TestTypeLists::removeLeavesBuiltInsAndOtherCasesAlone()
{
    QVERIFY(!types->add(QStringLiteral("Trike")));
    const QString before = stored(VehicleTypeService::settingsKey);
    QSignalSpy announced(types.get(), &TypeListService::changed);
    // A built-in name, another letter case and a name with a trailing space do not match the
    // custom item, so nothing is changed or announced.
    for (const char *name : {"Car", "trike", "Trike "})
        QVERIFY(!types->remove(QLatin1String(name)));
    QCOMPARE(announced.count(), 0);
    QCOMPARE(stored(VehicleTypeService::settingsKey), before);
    types->remove(QStringLiteral("Trike"));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(types->custom(), QStringList{});
    // A tombstone is not removed again.
    types->remove(QStringLiteral("Trike"));
    QCOMPARE(announced.count(), 1);
}

void TestTypeLists::legacyListReadWhileNewKeyUnreadable_data()
{
    QTest::addColumn<QVariant>("newValue"); // a text, or nothing for a missing key
    QTest::addColumn<QStringList>("custom");
    const QStringList legacy{"Quad bike", "  Trike  "};
    // The older text list is used only while the new key is missing or holds something other than
    // an array, and its names come back untidied. An empty array still counts as an array, so it
    // hides the older list.
    QTest::newRow("key missing") << QVariant() << legacy;
    QTest::newRow("empty array") << QVariant(QStringLiteral("[]")) << QStringList{};
    QTest::newRow("JSON object") << QVariant(QStringLiteral(R"({"name":"Buggy"})")) << legacy;
    QTest::newRow("not JSON") << QVariant(QStringLiteral("Buggy,")) << legacy;
    QTest::newRow("array") << QVariant(QStringLiteral(R"([{"name":"Buggy"}])")) << QStringList{"Buggy"};
}

void TestTypeLists::legacyListReadWhileNewKeyUnreadable()
{
    QFETCH(QVariant, newValue);
    QFETCH(QStringList, custom);
    settings->setTextList(QLatin1String(VehicleTypeService::legacySettingsKey), {"Quad bike", "  Trike  "});
    if (newValue.isValid())
        settings->setText(QLatin1String(VehicleTypeService::settingsKey), newValue.toString());
    QCOMPARE(types->custom(), custom);
    // The location list has no older key.
    settings->setTextList(QStringLiteral("custom_location_types"), {"Barn"});
    QCOMPARE(locations->custom(), QStringList{});
}

void TestTypeLists::firstSaveCarriesLegacyNames()
{
    // On the first save the legacy names are copied into the new array ahead of the added name,
    // each stamped with the epoch.
    settings->setTextList(QLatin1String(VehicleTypeService::legacySettingsKey), {"Quad bike", "Trike"});
    QVERIFY(!types->add(QStringLiteral("Buggy")));
    QCOMPARE(stored(VehicleTypeService::settingsKey),
             QStringLiteral(R"([{"name":"Quad bike","updatedAt":"1970-01-01T00:00:00.000Z","deleted":false},)"
                            R"({"name":"Trike","updatedAt":"1970-01-01T00:00:00.000Z","deleted":false},)"
                            R"({"name":"Buggy","updatedAt":"2026-03-14T12:00:30.250Z","deleted":false}])"));
    // Once the new key exists the legacy key is no longer read, and it is left unchanged.
    settings->setTextList(QLatin1String(VehicleTypeService::legacySettingsKey), {"Gone"});
    QCOMPARE(types->custom(), (QStringList{"Quad bike", "Trike", "Buggy"}));
    QCOMPARE(settings->textList(QLatin1String(VehicleTypeService::legacySettingsKey)), QStringList{"Gone"});
}

void TestTypeLists::badItemsDropOneByOne()
{
    // Items are judged one at a time, so a bad item is skipped while later items are still read. A
    // deleted flag that is not a boolean counts as live, names are tidied, and an unreadable stamp
    // is exported as the epoch.
    settings->setText(QLatin1String(LocationTypeService::settingsKey),
                      QStringLiteral(R"([1, "Barn", {"name": 5}, {"name": "   "}, {"name": "%1"},)"
                                     R"( {"name": " Old   barn ", "deleted": "true"}, {"name": "Shed", "deleted": true},)"
                                     R"( {"name": "Car park"}, {"name": "Yard", "updatedAt": "soon"}])")
                          .arg(QString(31, u'y')));
    QCOMPARE(locations->custom(), (QStringList{"Old barn", "Yard"}));
    const QJsonArray entries = locations->exportEntries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(3).toObject(), item("Yard", "1970-01-01T00:00:00.000Z"));
}

void TestTypeLists::stampsReadInEveryForm_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("written");
    QTest::newRow("ours, milliseconds") << "2026-03-14T12:00:30.250Z" << "2026-03-14T12:00:30.250Z";
    QTest::newRow("ours, microseconds") << "2026-03-14T12:00:30.250001Z" << "2026-03-14T12:00:30.250001Z";
    // Stamps are kept to microseconds: a missing fraction is written as milliseconds, longer
    // fractions are cut to six digits, and offsets are converted to UTC.
    QTest::newRow("no fraction") << "2026-03-14T12:00:30Z" << "2026-03-14T12:00:30.000Z";
    QTest::newRow("nanoseconds cut") << "2026-03-14T12:00:30.123456789Z" << "2026-03-14T12:00:30.123456Z";
    QTest::newRow("offset") << "2026-03-14T13:00:30.5+01:00" << "2026-03-14T12:00:30.500Z";
    // -0130 is an offset of minus one and a half hours, so 10:30:30 local becomes 12:00:30 in UTC.
    QTest::newRow("offset without colon") << "2026-03-14T10:30:30-0130" << "2026-03-14T12:00:30.000Z";
    QTest::newRow("unreadable") << "14/03/2026" << "1970-01-01T00:00:00.000Z";
    // A well-formed text that names a day that does not exist is unreadable too, so it becomes the
    // epoch.
    QTest::newRow("no such day") << "2026-02-30T00:00:00Z" << "1970-01-01T00:00:00.000Z";
}

void TestTypeLists::stampsReadInEveryForm()
{
    QFETCH(QString, stamp);
    QFETCH(QString, written);
    settings->setText(QLatin1String(LocationTypeService::settingsKey),
                      QJsonDocument(QJsonArray{item("Barn", stamp)}).toJson());
    // Export writes the stamp back in its canonical form, and that form is what this compares.
    QCOMPARE(locations->exportEntries().at(0)[QLatin1String("updatedAt")].toString(), written);
}

void TestTypeLists::mergeDecidesPerEntry_data()
{
    QTest::addColumn<QJsonArray>("local");
    QTest::addColumn<QJsonArray>("incoming");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("after"); // stored names, † for a tombstone
    QTest::addColumn<bool>("changed");
    // The first two rows share one second and differ only in the fraction, which this template
    // fills in.
    const QString second = QStringLiteral("2026-03-14T12:00:30.%1Z");
    // Merge compares stamps to the whole second, so within the same second the local item wins
    // whichever fraction is larger, and nothing changes.
    QTest::newRow("same second, later milliseconds")
        << QJsonArray{item("Barn", second.arg("100"))} << QJsonArray{item("BARN", second.arg("900"), true)}
        << QStringList{} << QStringList{"Barn"} << false;
    QTest::newRow("same second, earlier milliseconds")
        << QJsonArray{item("Barn", second.arg("900"))} << QJsonArray{item("BARN", second.arg("100"), true)}
        << QStringList{} << QStringList{"Barn"} << false;
    // A strictly newer incoming item replaces the local one, including its letter case and deleted
    // flag.
    QTest::newRow("newer tombstone") << QJsonArray{item("Barn", "2026-03-14T12:00:30Z")}
                                     << QJsonArray{item("BARN", "2026-03-14T12:00:31Z", true)} << QStringList{}
                                     << QStringList{"BARN†"} << true;
    QTest::newRow("revival") << QJsonArray{item("Barn", "2026-03-14T12:00:30Z", true)}
                             << QJsonArray{item("barn", "2026-03-14T12:00:31Z")} << QStringList{"barn"}
                             << QStringList{"barn"} << true;
    QTest::newRow("newer live over live") << QJsonArray{item("Barn", "2026-03-14T12:00:30Z")}
                                          << QJsonArray{item("barn", "2026-03-14T12:00:31Z")} << QStringList{}
                                          << QStringList{"barn"} << true;
    // Names not held locally are tidied and appended in incoming order, even with old stamps.
    // Tombstones are stored too, but only live names are reported as visible.
    QTest::newRow("new names appended") << QJsonArray{item("Barn", "2026-03-14T12:00:30Z")}
                                        << QJsonArray{item(" Big   shed ", "2020-01-01T00:00:00Z"),
                                                      item("Pit", "2020-01-01T00:00:00Z", true)}
                                        << QStringList{"Big shed"} << QStringList{"Barn", "Big shed", "Pit†"} << true;
    // Reserved names in incoming data are skipped even with a later stamp.
    QTest::newRow("reserved skipped") << QJsonArray{} << QJsonArray{item("Car park", "2030-01-01T00:00:00Z")}
                                      << QStringList{} << QStringList{} << false;
    // A repeated name is merged against the earlier item of the same array. The same-second
    // tombstone loses and the later one wins, yet visible still lists Barn because it was shown
    // when first appended.
    QTest::newRow("repeated name meets the earlier item")
        << QJsonArray{} << QJsonArray{item("Barn", "2026-03-14T12:00:31Z"), item("BARN", "2026-03-14T12:00:31Z", true),
                                      item("barn", "2026-03-14T12:00:32Z", true)}
        << QStringList{"Barn"} << QStringList{"barn†"} << true;
}

void TestTypeLists::mergeDecidesPerEntry()
{
    QFETCH(QJsonArray, local);
    QFETCH(QJsonArray, incoming);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, after);
    QFETCH(bool, changed);
    if (!local.isEmpty())
        settings->setText(QLatin1String(LocationTypeService::settingsKey), QJsonDocument(local).toJson());
    QSignalSpy announced(locations.get(), &TypeListService::changed);
    // mergeEntries reports the names that became visible and whether the save succeeded.
    const ReferenceMerge merged = locations->mergeEntries(incoming);
    QCOMPARE(merged.visible, visible);
    QVERIFY(merged.saved);
    QCOMPARE(announced.count(), changed ? 1 : 0);
    QCOMPARE(storedNames(LocationTypeService::settingsKey), after);
    if (changed) // merged stamps are cut to whole seconds
        QVERIFY(!stored(LocationTypeService::settingsKey).contains(QLatin1String(".100Z")));
}

void TestTypeLists::mergeOfNonArrayChangesNothing()
{
    QSignalSpy announced(types.get(), &TypeListService::changed);
    // Input that is not an array is ignored without announcing anything or writing the key.
    QCOMPARE(types->mergeEntries(QJsonObject{{"name", "Trike"}}).visible, QStringList{});
    QCOMPARE(types->mergeEntries(QJsonValue()).visible, QStringList{});
    QCOMPARE(announced.count(), 0);
    QVERIFY(!settings->contains(VehicleTypeService::settingsKey));
    // Truck stands for a built-in.
    QCOMPARE(types->mergeEntries(QJsonArray{item("Truck", "2030-01-01T00:00:00Z")}).visible, QStringList{});
    QCOMPARE(announced.count(), 0);
}

void TestTypeLists::mergeStopsAddingAtTheCap()
{
    QJsonArray incoming;
    // 600 new names exceed the cap of 500, so only the first 500 in incoming order are appended.
    for (int i = 0; i < 600; ++i)
        incoming.append(item(QStringLiteral("Type %1").arg(i), "2026-01-01T00:00:00Z"));
    const ReferenceMerge merged = types->mergeEntries(incoming);
    QCOMPARE(merged.visible.size(), 500);
    QCOMPARE(merged.visible.last(), QStringLiteral("Type 499"));
    QCOMPARE(types->custom().size(), 500);

    // At the cap a newer entry still replaces a local one; new names are not added.
    QJsonArray more{item("Type 0", "2026-02-01T00:00:00Z", true), item("Type 700", "2026-02-01T00:00:00Z")};
    // Type 0 is replaced by its newer tombstone and Type 700 is not added, so the visible custom
    // count drops from 500 to 499.
    QCOMPARE(types->mergeEntries(more).visible, QStringList{});
    QCOMPARE(types->custom().size(), 499);
    // add itself has no cap.
    QVERIFY(!types->add(QStringLiteral("Type 701")));
    QCOMPARE(types->custom().size(), 500);
}

void TestTypeLists::isListedComparesCanonicalForm_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("listed");
    // Built-ins and aliases match in any case, even with surrounding spaces. A custom name matches
    // in any case, but surrounding spaces stop it matching.
    QTest::newRow("alias") << "truck" << true;
    QTest::newRow("built-in any case") << " mOTORHOME " << true;
    QTest::newRow("custom other case") << "QUAD" << true;
    QTest::newRow("custom with spaces") << " Quad " << false;
    QTest::newRow("unknown") << "Hovercraft" << false;
    // A removed custom name, now a tombstone, is no longer listed.
    QTest::newRow("removed") << "Trike" << false;
}

void TestTypeLists::isListedComparesCanonicalForm()
{
    QFETCH(QString, type);
    QFETCH(bool, listed);
    QVERIFY(!types->add(QStringLiteral("Quad")));
    QVERIFY(!types->add(QStringLiteral("Trike")));
    types->remove(QStringLiteral("Trike"));
    QCOMPARE(types->isListed(type), listed);
}

void TestTypeLists::ensureListedAddsEachNameOnce()
{
    QSignalSpy announced(locations.get(), &TypeListService::changed);
    // ensureListed skips reserved and blank names and adds each remaining name once regardless of
    // case, keeping the first spelling, with one announcement for the whole call.
    QVERIFY(!locations->ensureListed({"Garage", "Barn", "barn", "  "}));
    QCOMPARE(locations->custom(), QStringList{"Barn"});
    QCOMPARE(announced.count(), 1);
}

void TestTypeLists::failedWriteIsReportedAndKeptForTheRun()
{
    // A plain file stands where the settings folder should be.
    QFile blocker(dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The settings path runs through a plain file, so every write fails.
    SettingsStore unwritable(dir->filePath(QStringLiteral("blocker/settings.json")));
    VehicleTypeService list(unwritable, clock);
    QSignalSpy announced(&list, &TypeListService::changed);
    // A failed save returns saveFailedText, but the change stays in memory for this run and
    // changed is still emitted; three changes give three announcements.
    QCOMPARE(list.add(QStringLiteral("Trike")), std::optional<QString>(TypeListService::saveFailedText()));
    QCOMPARE(list.custom(), QStringList{"Trike"});
    QCOMPARE(list.remove(QStringLiteral("Trike")), std::optional<QString>(TypeListService::saveFailedText()));
    QVERIFY(!list.mergeEntries(QJsonArray{item("Quad", "2026-01-01T00:00:00Z")}).saved);
    QCOMPARE(announced.count(), 3);
}

void TestTypeLists::entriesSurviveARestart()
{
    QVERIFY(!types->add(QStringLiteral("Quad")));
    QVERIFY(!locations->add(QStringLiteral("Barn")));
    QVERIFY(!locations->add(QStringLiteral("Shed")));
    locations->remove(QStringLiteral("Barn"));
    // A new SettingsStore on the same file proves the data reached disk rather than only living in
    // memory.
    SettingsStore reopened(settings->filePath());
    QCOMPARE(VehicleTypeService(reopened, clock).custom(), QStringList{"Quad"});
    LocationTypeService locationsAgain(reopened, clock);
    QCOMPARE(locationsAgain.custom(), QStringList{"Shed"});
    // The removed name is still stored as a tombstone, so entries holds two items while custom
    // shows one.
    QCOMPARE(locationsAgain.entries().size(), 2);
}

QTEST_GUILESS_MAIN(TestTypeLists)
#include "tst_type_lists.moc"
