#include "core/errors.h"
#include "support/repository_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

QStringList makeModels(const std::vector<Vehicle> &vehicles)
{
    QStringList result;
    for (const Vehicle &v : vehicles)
        result << v.make + u' ' + v.model;
    return result;
}

} // namespace

class TestVehicleRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { f_ = std::make_unique<RepositoryFixture>(); }
    void cleanup() { f_.reset(); }

    void newIdsAreRandomVersion4Uuids();
    void newVehicleStoresEveryDraftFieldWithEqualStamps();
    void vehiclesComeByMakeThenModelInByteOrder();
    void savingByIdReplacesEveryDraftColumn();
    void savingByAnIdWithoutALiveRowWritesNothingAndFails_data();
    void savingByAnIdWithoutALiveRowWritesNothingAndFails();
    void deletingHidesTheVehicleFromBothWatches();
    void setOwnedOnADeletedVehicleKeepsItDeleted();
    void watchDeliversAfterEveryWriteThatChangesARow();

private:
    std::unique_ptr<RepositoryFixture> f_;
};

void TestVehicleRepository::newIdsAreRandomVersion4Uuids()
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString id = await(f_->repo.saveVehicle(vehicleDraft("Ford", "Ka"), std::nullopt));
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 20);
    QCOMPARE(f_->allRows(f_->db->vehicles()).size(), size_t(20));
}

void TestVehicleRepository::newVehicleStoresEveryDraftFieldWithEqualStamps()
{
    const VehicleDraft d = fullVehicleDraft();
    const QString id = await(f_->repo.saveVehicle(d, std::nullopt));
    const Vehicle v = f_->row(f_->db->vehicles(), id);

    Vehicle expected;
    expected.id = id;
    expected.vehicleType = d.vehicleType;
    expected.make = d.make;
    expected.model = d.model;
    expected.variant = d.variant;
    expected.engineType = d.engineType;
    expected.engineCapacityCc = d.engineCapacityCc;
    expected.gearbox = d.gearbox;
    expected.drive = d.drive;
    expected.doors = d.doors;
    expected.yearManufactured = d.yearManufactured;
    expected.registration = d.registration;
    expected.vin = d.vin;
    expected.colour = d.colour;
    expected.soldDate = d.soldDate;
    expected.sornDate = d.sornDate;
    expected.purchasePricePence = d.purchasePricePence;
    expected.salePricePence = d.salePricePence;
    expected.purchaseDate = d.purchaseDate;
    expected.owned = d.owned;
    expected.motDue = d.motDue;
    expected.taxDue = d.taxDue;
    expected.insuranceDue = d.insuranceDue;
    expected.serviceDue = d.serviceDue;
    expected.serviceDueMileage = d.serviceDueMileage;
    expected.tyreSizeFront = d.tyreSizeFront;
    expected.tyreSizeRear = d.tyreSizeRear;
    expected.tyrePressureFront = d.tyrePressureFront;
    expected.tyrePressureFrontUnit = d.tyrePressureFrontUnit;
    expected.tyrePressureRear = d.tyrePressureRear;
    expected.tyrePressureRearUnit = d.tyrePressureRearUnit;
    expected.locationId = d.locationId;
    expected.createdAt = f_->now();
    expected.updatedAt = f_->now();
    QCOMPARE(v.toString(), expected.toString());
    QVERIFY(!v.deletedAt);
}

void TestVehicleRepository::vehiclesComeByMakeThenModelInByteOrder()
{
    QObject owner;
    auto *watch = f_->repo.watchVehicles(&owner);
    for (const auto &[make, model] : {std::pair("Ford", "Focus"), std::pair("audi", "A3"), std::pair("Ford", "Fiesta"),
                                      std::pair("BMW", "i3"), std::pair("Ford", "fusion")})
        await(f_->repo.saveVehicle(vehicleDraft(make, model), std::nullopt));
    QCOMPARE(makeModels(settled(*f_->db, watch)),
             QStringList({"BMW i3", "Ford Fiesta", "Ford Focus", "Ford fusion", "audi A3"}));
}

void TestVehicleRepository::savingByIdReplacesEveryDraftColumn()
{
    const QString id = await(f_->repo.saveVehicle(fullVehicleDraft(), std::nullopt));
    const QDateTime created = f_->now();
    f_->advanceSeconds(90);

    VehicleDraft changed = vehicleDraft("Skoda", "Superb");
    changed.insuranceDue = day(2030, 1, 1);
    QCOMPARE(await(f_->repo.saveVehicle(changed, id)), id);

    const Vehicle v = f_->row(f_->db->vehicles(), id);
    QCOMPARE(v.model, QStringLiteral("Superb"));
    QCOMPARE(v.variant, std::nullopt);
    QCOMPARE(v.vin, std::nullopt);
    QCOMPARE(v.locationId, std::nullopt);
    QCOMPARE(v.tyrePressureFront, std::nullopt);
    QCOMPARE(v.owned, true);
    QCOMPARE(v.insuranceDue, std::optional(day(2030, 1, 1)));
    QCOMPARE(v.createdAt, created);
    QCOMPARE(v.updatedAt, f_->now());
}

void TestVehicleRepository::savingByAnIdWithoutALiveRowWritesNothingAndFails_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("unknown id") << false;
    QTest::newRow("deleted vehicle") << true;
}

void TestVehicleRepository::savingByAnIdWithoutALiveRowWritesNothingAndFails()
{
    QFETCH(bool, deleted);
    QString id = QStringLiteral("no-such-vehicle");
    if (deleted) {
        id = await(f_->repo.saveVehicle(vehicleDraft("Ford", "Ka"), std::nullopt));
        await(f_->repo.deleteVehicle(id));
    }
    const std::vector<Vehicle> before = f_->allRows(f_->db->vehicles());
    f_->advanceSeconds(5);
    try {
        await(f_->repo.saveVehicle(vehicleDraft("Ford", "Puma"), id));
        QFAIL("the save reported success");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), QStringLiteral("This vehicle has been deleted or does not exist."));
    }
    QCOMPARE(f_->allRows(f_->db->vehicles()), before);
}

void TestVehicleRepository::deletingHidesTheVehicleFromBothWatches()
{
    const QString keep = await(f_->repo.saveVehicle(vehicleDraft("Audi", "A1"), std::nullopt));
    const QString gone = await(f_->repo.saveVehicle(vehicleDraft("Audi", "A2"), std::nullopt));
    QObject owner;
    auto *list = f_->repo.watchVehicles(&owner);
    auto *single = f_->repo.watchVehicle(&owner, gone);
    QCOMPARE(settled(*f_->db, list).size(), size_t(2));
    QVERIFY(settled(*f_->db, single).has_value());

    f_->advanceSeconds(60);
    await(f_->repo.deleteVehicle(gone));
    QCOMPARE(makeModels(settled(*f_->db, list)), QStringList({"Audi A1"}));
    QCOMPARE(settled(*f_->db, single), std::nullopt);
    const Vehicle row = f_->row(f_->db->vehicles(), gone);
    QCOMPARE(row.deletedAt, std::optional(f_->now()));
    QCOMPARE(row.updatedAt, f_->now());
    QCOMPARE(f_->row(f_->db->vehicles(), keep).updatedAt, row.createdAt);

    // Deleting again moves both stamps.
    f_->advanceSeconds(60);
    await(f_->repo.deleteVehicle(gone));
    QCOMPARE(f_->row(f_->db->vehicles(), gone).deletedAt, std::optional(f_->now()));
}

void TestVehicleRepository::setOwnedOnADeletedVehicleKeepsItDeleted()
{
    const QString id = await(f_->repo.saveVehicle(vehicleDraft("Audi", "A1"), std::nullopt));
    await(f_->repo.deleteVehicle(id));
    const QDateTime deletedAt = f_->now();
    f_->advanceSeconds(30);
    await(f_->repo.setOwned(id, false));
    const Vehicle v = f_->row(f_->db->vehicles(), id);
    QCOMPARE(v.owned, false);
    QCOMPARE(v.updatedAt, f_->now());
    QCOMPARE(v.deletedAt, std::optional(deletedAt));
}

void TestVehicleRepository::watchDeliversAfterEveryWriteThatChangesARow()
{
    const QString id = await(f_->repo.saveVehicle(vehicleDraft("Audi", "A1"), std::nullopt));
    QObject owner;
    auto *watch = f_->repo.watchVehicle(&owner, id);
    settle(*f_->db);
    QSignalSpy spy(watch, &WatchBase::updated);

    // The same flag again is still an update of a row: delivered, although unchanged.
    await(f_->repo.setOwned(id, true));
    settle(*f_->db);
    QCOMPARE(spy.size(), 1);
    // A write that matches no row (which says so), and one to another table, deliver nothing.
    QVERIFY_THROWS_EXCEPTION(UserError, await(f_->repo.setOwned(QStringLiteral("nobody"), false)));
    await(f_->repo.addPhoto(id, QStringLiteral("a.jpg")));
    settle(*f_->db);
    QCOMPARE(spy.size(), 1);

    // Another listener made later gets the newest result at once.
    auto *late = f_->repo.watchVehicle(&owner, id);
    QCOMPARE(settled(*f_->db, late)->id, id);
}

QTEST_GUILESS_MAIN(TestVehicleRepository)
#include "tst_vehicle_repository.moc"
