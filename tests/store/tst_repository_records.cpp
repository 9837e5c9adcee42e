#include "core/errors.h"
#include "support/repository_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

template <typename R>
QStringList namesOf(const std::vector<R> &rows)
{
    QStringList result;
    for (const R &r : rows)
        result << r.name;
    return result;
}

template <typename R>
QStringList idsOf(const std::vector<R> &rows)
{
    QStringList result;
    for (const R &r : rows)
        result << r.id;
    return result;
}

LocationDraft locationDraft(const QString &name)
{
    LocationDraft d;
    d.name = name;
    d.locationType = QStringLiteral("Garage");
    d.postcode = QStringLiteral("AB1 2CD");
    return d;
}

GarageDraft garageDraft(const QString &name)
{
    GarageDraft d;
    d.name = name;
    d.phone = QStringLiteral("01234 567890");
    return d;
}

BreakdownDraft coverDraft(const QString &provider, const QDateTime &renewal)
{
    return {provider, QStringLiteral("M-1"), QStringLiteral("Roadside, Recovery"), renewal, QStringLiteral("0800 000")};
}

ServiceRecordDraft serviceDraft(const QDateTime &date, std::optional<QString> garage, std::optional<QString> garageId)
{
    ServiceRecordDraft d;
    d.date = date;
    d.garage = std::move(garage);
    d.garageId = std::move(garageId);
    return d;
}

FuelRecordDraft fuelDraft(const QDateTime &date, double quantity)
{
    FuelRecordDraft d;
    d.date = date;
    d.kind = QStringLiteral("Fuel");
    d.quantity = quantity;
    d.isFull = false;
    return d;
}

} // namespace

class TestRepositoryRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { f_ = std::make_unique<RepositoryFixture>(); }
    void cleanup() { f_.reset(); }

    void locationsAndGaragesComeByLowerCasedName();
    void deletingALocationClearsItFromLiveAndDeletedVehicles();
    void renamingAGarageReachesItsLiveLinkedServiceRecords_data();
    void renamingAGarageReachesItsLiveLinkedServiceRecords();
    void savingAGarageByAnUnknownIdWritesNothing();
    void savesByIdWithoutALiveRowFail_data();
    void savesByIdWithoutALiveRowFail();
    void changesByAnIdNoRowHasSaySo_data();
    void changesByAnIdNoRowHasSaySo();
    void breakdownCoversComeByRenewalDate();
    void photosComeOldestFirstAndANewPhotoIsNotMain();
    void setMainPhotoLeavesExactlyOneMainPhoto();
    void documentsComeNewestFirstAndUpdateChangesTitleAndCategoryOnly();
    void serviceRecordsComeLatestDateFirst();
    void fuelRecordsComeByDateThenByWhenAdded();
    void recordsOfADeletedVehicleStayInTheWholeTableLists();

private:
    std::unique_ptr<RepositoryFixture> f_;
};

void TestRepositoryRecords::locationsAndGaragesComeByLowerCasedName()
{
    QObject owner;
    auto *locations = f_->repo.watchLocations(&owner);
    auto *garages = f_->repo.watchGarages(&owner);
    // A sort by the database puts "Zeta" before "alpha", and even one by its lower(),
    // which folds ASCII letters only, puts "Émile" before "éclair".
    const QStringList names{"Zeta", "alpha", "Émile", "zulu", "éclair", "Beta"};
    for (const QString &name : names) {
        await(f_->repo.saveLocation(locationDraft(name), std::nullopt));
        await(f_->repo.saveGarage(garageDraft(name), std::nullopt));
    }
    const QString gone = await(f_->repo.saveGarage(garageDraft("Aardvark"), std::nullopt));
    await(f_->repo.deleteGarage(gone));
    const QStringList expected{"alpha", "Beta", "Zeta", "zulu", "éclair", "Émile"};
    QCOMPARE(namesOf(settled(*f_->db, locations)), expected);
    QCOMPARE(namesOf(settled(*f_->db, garages)), expected);
}

void TestRepositoryRecords::deletingALocationClearsItFromLiveAndDeletedVehicles()
{
    const QString shed = await(f_->repo.saveLocation(locationDraft("Shed"), std::nullopt));
    VehicleDraft kept = vehicleDraft("Audi", "A1");
    kept.locationId = shed;
    const QString live = await(f_->repo.saveVehicle(kept, std::nullopt));
    const QString deleted = await(f_->repo.saveVehicle(kept, std::nullopt));
    kept.locationId = QStringLiteral("elsewhere");
    const QString other = await(f_->repo.saveVehicle(kept, std::nullopt));
    await(f_->repo.deleteVehicle(deleted));
    const QDateTime before = f_->now();

    QObject owner;
    auto *locations = f_->repo.watchLocations(&owner);
    QCOMPARE(settled(*f_->db, locations).size(), size_t(1));
    f_->advanceSeconds(120);
    await(f_->repo.deleteLocation(shed));

    QVERIFY(settled(*f_->db, locations).empty());
    const StorageLocation location = f_->row(f_->db->storageLocations(), shed);
    QCOMPARE(location.deletedAt, std::optional(f_->now()));
    for (const QString &id : {live, deleted}) {
        const Vehicle v = f_->row(f_->db->vehicles(), id);
        QCOMPARE(v.locationId, std::nullopt);
        QCOMPARE(v.updatedAt, f_->now());
    }
    QCOMPARE(f_->row(f_->db->vehicles(), deleted).deletedAt, std::optional(before));
    const Vehicle untouched = f_->row(f_->db->vehicles(), other);
    QCOMPARE(untouched.locationId, std::optional<QString>("elsewhere"));
    QCOMPARE(untouched.updatedAt, before);
}

void TestRepositoryRecords::renamingAGarageReachesItsLiveLinkedServiceRecords_data()
{
    // The record's copy of the name, whether it is linked to the garage and deleted, and
    // the new name: what the copy shows afterwards and whether it was stamped.
    QTest::addColumn<std::optional<QString>>("copy");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<std::optional<QString>>("after");
    QTest::addColumn<bool>("stamped");
    const std::optional<QString> old = QStringLiteral("Kwik Fit");
    const std::optional<QString> renamed = QStringLiteral("QuickFit");
    QTest::newRow("linked, old name") << old << true << false << "QuickFit" << renamed << true;
    QTest::newRow("linked, no copy") << std::optional<QString>() << true << false << "QuickFit" << renamed << true;
    QTest::newRow("linked, already new") << renamed << true << false << "QuickFit" << renamed << false;
    QTest::newRow("linked, case only") << old << true << false << "KWIK FIT" << std::optional<QString>("KWIK FIT")
                                       << true;
    QTest::newRow("linked, name unchanged") << old << true << false << "Kwik Fit" << old << false;
    QTest::newRow("linked, deleted") << old << true << true << "QuickFit" << old << false;
    QTest::newRow("same name, not linked") << old << false << false << "QuickFit" << old << false;
}

void TestRepositoryRecords::renamingAGarageReachesItsLiveLinkedServiceRecords()
{
    QFETCH(std::optional<QString>, copy);
    QFETCH(bool, linked);
    QFETCH(bool, deleted);
    QFETCH(QString, newName);
    QFETCH(std::optional<QString>, after);
    QFETCH(bool, stamped);

    const QString garage = await(f_->repo.saveGarage(garageDraft("Kwik Fit"), std::nullopt));
    await(f_->repo.addServiceRecord("v1", serviceDraft(day(2025, 5, 1), copy,
                                                       linked ? std::optional(garage) : std::nullopt)));
    const QString record = f_->allRows(f_->db->serviceRecords()).front().id;
    if (deleted)
        await(f_->repo.deleteServiceRecord(record));
    const QDateTime before = f_->now();
    f_->advanceSeconds(300);

    GarageDraft d = garageDraft(newName);
    d.notes = QStringLiteral("Open Saturdays");
    QCOMPARE(await(f_->repo.saveGarage(d, garage)), garage);

    const Garage g = f_->row(f_->db->garages(), garage);
    QCOMPARE(g.name, newName);
    QCOMPARE(g.notes, std::optional<QString>("Open Saturdays"));
    const ServiceRecord r = f_->row(f_->db->serviceRecords(), record);
    QCOMPARE(r.garage, after);
    QCOMPARE(r.updatedAt, stamped ? f_->now() : before);
}

void TestRepositoryRecords::savingAGarageByAnUnknownIdWritesNothing()
{
    await(f_->repo.addServiceRecord("v1", serviceDraft(day(2025, 5, 1), QStringLiteral("Old"), QStringLiteral("g-x"))));
    QVERIFY_THROWS_EXCEPTION(UserError, await(f_->repo.saveGarage(garageDraft("New"), QStringLiteral("g-x"))));
    QVERIFY(f_->allRows(f_->db->garages()).empty());
    QCOMPARE(f_->allRows(f_->db->serviceRecords()).front().garage, std::optional<QString>("Old"));
}

void TestRepositoryRecords::savesByIdWithoutALiveRowFail_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("message");
    for (const bool deleted : {false, true}) {
        const char *how = deleted ? "deleted" : "unknown";
        QTest::addRow("location, %s", how) << "location" << deleted
                                           << "This storage location has been deleted or does not exist.";
        QTest::addRow("garage, %s", how) << "garage" << deleted << "This garage has been deleted or does not exist.";
        QTest::addRow("cover, %s", how) << "cover" << deleted
                                        << "This breakdown cover has been deleted or does not exist.";
    }
}

void TestRepositoryRecords::savesByIdWithoutALiveRowFail()
{
    QFETCH(QString, kind);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    auto &repo = f_->repo;
    const QDateTime renewal = day(2026, 9, 1);
    QString id = QStringLiteral("missing");
    if (kind == "location") {
        if (deleted) {
            id = await(repo.saveLocation(locationDraft("Shed"), std::nullopt));
            await(repo.deleteLocation(id));
        }
    } else if (kind == "garage") {
        if (deleted) {
            id = await(repo.saveGarage(garageDraft("Kwik"), std::nullopt));
            await(repo.deleteGarage(id));
        }
    } else if (deleted) {
        await(repo.saveBreakdownCover(coverDraft("Rescue", renewal), std::nullopt));
        id = f_->allRows(f_->db->breakdownCovers()).front().id;
        await(repo.deleteBreakdownCover(id));
    }
    const auto snapshot = [this] {
        return std::tuple(f_->allRows(f_->db->storageLocations()), f_->allRows(f_->db->garages()),
                          f_->allRows(f_->db->breakdownCovers()));
    };
    const auto before = snapshot();
    f_->advanceSeconds(10);
    try {
        if (kind == "location")
            await(repo.saveLocation(locationDraft("Barn"), id));
        else if (kind == "garage")
            await(repo.saveGarage(garageDraft("Fast"), id));
        else
            await(repo.saveBreakdownCover(coverDraft("Assist", renewal), id));
        QFAIL("the save reported success");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(snapshot() == before);
}

void TestRepositoryRecords::changesByAnIdNoRowHasSaySo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("owned flag") << "owned" << "This vehicle has been deleted or does not exist.";
    QTest::newRow("main photo") << "photo" << "This photo has been deleted or does not exist.";
    QTest::newRow("document details") << "document" << "This document has been deleted or does not exist.";
}

// The owner is told, and nothing is written: not even the main flags the photo change
// clears first.
void TestRepositoryRecords::changesByAnIdNoRowHasSaySo()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    auto &repo = f_->repo;
    const QString vehicle = await(repo.saveVehicle(vehicleDraft("Audi", "A1"), std::nullopt));
    await(repo.addPhoto(vehicle, "a.jpg"));
    await(repo.setMainPhoto(vehicle, f_->allRows(f_->db->vehiclePhotos()).front().id));
    await(repo.addDocument(vehicle, "d.pdf", "d.pdf", "Receipt", "Receipts", 10));
    const auto snapshot = [this] {
        return std::tuple(f_->allRows(f_->db->vehicles()), f_->allRows(f_->db->vehiclePhotos()),
                          f_->allRows(f_->db->vehicleDocuments()));
    };
    const auto before = snapshot();
    f_->advanceSeconds(10);
    try {
        if (kind == "owned")
            await(repo.setOwned(QStringLiteral("missing"), false));
        else if (kind == "photo")
            await(repo.setMainPhoto(vehicle, QStringLiteral("missing")));
        else
            await(repo.updateDocument(QStringLiteral("missing"), "Other", "Title"));
        QFAIL("the change reported success");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(snapshot() == before);
}

void TestRepositoryRecords::breakdownCoversComeByRenewalDate()
{
    QObject owner;
    auto *watch = f_->repo.watchBreakdownCovers(&owner);
    await(f_->repo.saveBreakdownCover(coverDraft("Late", day(2027, 1, 1)), std::nullopt));
    await(f_->repo.saveBreakdownCover(coverDraft("Early", day(2026, 6, 1)), std::nullopt));
    const std::vector<BreakdownCover> covers = settled(*f_->db, watch);
    QCOMPARE(covers.size(), size_t(2));
    QCOMPARE(covers[0].provider, QStringLiteral("Early"));
    QCOMPARE(covers[1].provider, QStringLiteral("Late"));

    BreakdownDraft moved = coverDraft("Late", day(2026, 1, 1));
    await(f_->repo.saveBreakdownCover(moved, covers[1].id));
    QCOMPARE(settled(*f_->db, watch).front().provider, QStringLiteral("Late"));
    await(f_->repo.deleteBreakdownCover(covers[1].id));
    QCOMPARE(settled(*f_->db, watch).size(), size_t(1));
}

void TestRepositoryRecords::photosComeOldestFirstAndANewPhotoIsNotMain()
{
    QObject owner;
    auto *mine = f_->repo.watchPhotos(&owner, "v1");
    auto *all = f_->repo.watchAllPhotos(&owner);
    for (const char *name : {"c.jpg", "a.jpg", "b.jpg"}) {
        await(f_->repo.addPhoto("v1", name));
        await(f_->repo.addPhoto("v2", QStringLiteral("other-") + name));
        f_->advanceSeconds(3);
    }
    QStringList files;
    for (const VehiclePhoto &p : settled(*f_->db, mine)) {
        files << p.fileName;
        QVERIFY(!p.isMain);
    }
    QCOMPARE(files, QStringList({"c.jpg", "a.jpg", "b.jpg"}));
    QCOMPARE(settled(*f_->db, all).size(), size_t(6));
    QCOMPARE(settled(*f_->db, all).back().vehicleId, QStringLiteral("v2"));
}

void TestRepositoryRecords::setMainPhotoLeavesExactlyOneMainPhoto()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        await(f_->repo.addPhoto("v1", name));
    await(f_->repo.addPhoto("v2", "other.jpg"));
    const auto idOf = [this](const QString &file) {
        for (const VehiclePhoto &p : f_->allRows(f_->db->vehiclePhotos()))
            if (p.fileName == file)
                return p.id;
        return QString();
    };
    await(f_->repo.setMainPhoto("v1", idOf("a.jpg")));
    await(f_->repo.setMainPhoto("v2", idOf("other.jpg")));
    await(f_->repo.deletePhoto(idOf("c.jpg")));
    const QDateTime before = f_->now();

    // Choosing another photo, and then the same one again, stamps every row of the
    // vehicle (the deleted one included) and leaves one main photo.
    for (int round = 0; round < 2; ++round) {
        f_->advanceSeconds(60);
        await(f_->repo.setMainPhoto("v1", idOf("b.jpg")));
        for (const VehiclePhoto &p : f_->allRows(f_->db->vehiclePhotos())) {
            if (p.vehicleId == "v1") {
                QCOMPARE(p.isMain, p.fileName == "b.jpg");
                QCOMPARE(p.updatedAt, f_->now());
            } else {
                QVERIFY(p.isMain);
                QCOMPARE(p.updatedAt, before);
            }
        }
    }

    // Deleting the main photo leaves no live main photo; the row keeps its flag.
    await(f_->repo.deletePhoto(idOf("b.jpg")));
    QObject owner;
    for (const VehiclePhoto &p : settled(*f_->db, f_->repo.watchPhotos(&owner, "v1")))
        QVERIFY(!p.isMain);
    QVERIFY(f_->row(f_->db->vehiclePhotos(), idOf("b.jpg")).isMain);
}

void TestRepositoryRecords::documentsComeNewestFirstAndUpdateChangesTitleAndCategoryOnly()
{
    QObject owner;
    auto *watch = f_->repo.watchDocuments(&owner, "v1");
    await(f_->repo.addDocument("v1", "1.pdf", "MOT 2024.pdf", "MOT", "MOT", 1200));
    f_->advanceSeconds(2);
    await(f_->repo.addDocument("v1", "2.pdf", "V5C.pdf", "", "Registration", std::nullopt));
    await(f_->repo.addDocument("v2", "3.pdf", "Other.pdf", "Other", "Other", 10));
    const std::vector<VehicleDocument> docs = settled(*f_->db, watch);
    QCOMPARE(docs.size(), size_t(2));
    QCOMPARE(docs[0].fileName, QStringLiteral("2.pdf"));
    QCOMPARE(docs[0].sizeBytes, std::nullopt);
    QCOMPARE(docs[1].fileName, QStringLiteral("1.pdf"));

    f_->advanceSeconds(30);
    await(f_->repo.updateDocument(docs[1].id, "Receipts", "MOT certificate"));
    VehicleDocument expected = docs[1];
    expected.category = QStringLiteral("Receipts");
    expected.title = QStringLiteral("MOT certificate");
    expected.updatedAt = f_->now();
    QCOMPARE(f_->row(f_->db->vehicleDocuments(), docs[1].id).toString(), expected.toString());

    await(f_->repo.deleteDocument(docs[0].id));
    QCOMPARE(idsOf(settled(*f_->db, watch)), QStringList({docs[1].id}));
}

void TestRepositoryRecords::serviceRecordsComeLatestDateFirst()
{
    QObject owner;
    auto *mine = f_->repo.watchServiceRecords(&owner, "v1");
    auto *all = f_->repo.watchAllServiceRecords(&owner);
    await(f_->repo.addServiceRecord("v1", serviceDraft(day(2024, 1, 1), std::nullopt, std::nullopt)));
    await(f_->repo.addServiceRecord("v1", serviceDraft(day(2025, 1, 1), std::nullopt, std::nullopt)));
    await(f_->repo.addServiceRecord("v2", serviceDraft(day(2024, 6, 1), std::nullopt, std::nullopt)));
    QStringList dates;
    for (const ServiceRecord &r : settled(*f_->db, all))
        dates << r.date.date().toString(Qt::ISODate);
    QCOMPARE(dates, QStringList({"2025-01-01", "2024-06-01", "2024-01-01"}));
    QCOMPARE(settled(*f_->db, mine).size(), size_t(2));
    QCOMPARE(settled(*f_->db, mine).front().date, day(2025, 1, 1));
}

void TestRepositoryRecords::fuelRecordsComeByDateThenByWhenAdded()
{
    QObject owner;
    auto *mine = f_->repo.watchFuelRecords(&owner, "v1");
    // Added in this order, a second apart: the same date keeps the order of adding, an
    // earlier date comes first whenever it was added.
    const std::vector<std::pair<QDateTime, double>> adds{
        {day(2025, 3, 2), 1}, {day(2025, 3, 2), 2}, {day(2025, 3, 1), 3}, {day(2025, 3, 2), 4}};
    for (const auto &[date, quantity] : adds) {
        await(f_->repo.addFuelRecord("v1", fuelDraft(date, quantity)));
        f_->advanceSeconds(1);
    }
    await(f_->repo.addFuelRecord("v2", fuelDraft(day(2020, 1, 1), 9)));
    QList<double> order;
    for (const FuelRecord &r : settled(*f_->db, mine)) {
        order << r.quantity;
        QCOMPARE(r.isFull, false);
    }
    QCOMPARE(order, QList<double>({3, 1, 2, 4}));
}

void TestRepositoryRecords::recordsOfADeletedVehicleStayInTheWholeTableLists()
{
    const QString id = await(f_->repo.saveVehicle(vehicleDraft("Audi", "A1"), std::nullopt));
    await(f_->repo.addPhoto(id, "p.jpg"));
    await(f_->repo.addServiceRecord(id, serviceDraft(day(2025, 1, 1), std::nullopt, std::nullopt)));
    await(f_->repo.addFuelRecord(id, fuelDraft(day(2025, 1, 1), 30)));
    await(f_->repo.addDocument(id, "d.pdf", "d.pdf", "", "Other", 1));
    await(f_->repo.saveInsurancePolicy(policyDraft(id, day(2026, 1, 1), day(2026, 12, 31)), std::nullopt));
    await(f_->repo.deleteVehicle(id));

    QObject owner;
    QCOMPARE(settled(*f_->db, f_->repo.watchAllPhotos(&owner)).size(), size_t(1));
    QCOMPARE(settled(*f_->db, f_->repo.watchAllServiceRecords(&owner)).size(), size_t(1));
    QCOMPARE(settled(*f_->db, f_->repo.watchAllFuelRecords(&owner)).size(), size_t(1));
    QCOMPARE(settled(*f_->db, f_->repo.watchInsurancePolicies(&owner)).size(), size_t(1));
    QCOMPARE(settled(*f_->db, f_->repo.watchDocuments(&owner, id)).size(), size_t(1));
    QCOMPARE(settled(*f_->db, f_->repo.watchFuelRecords(&owner, id)).size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestRepositoryRecords)
#include "tst_repository_records.moc"
