/*
 * Tests that a change to one vehicle rebuilds at most that vehicle's row in the vehicle list
 * screen, while every other row stays the same widget. ListFixture adds three vehicles after the
 * fixture's own, moving the clock on a second before each, and opens the list over the real
 * database and photo store. The test keeps QPointers to the row widgets from before the change and
 * compares them with those after. A deleted row turns its pointer null, and a new row is one
 * missing from the earlier list.
 */
#include "support/vehicle_files_fixture.h"
#include "ui/vehicles/photo_image.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// Four vehicles in the list, the fixture's Ford first made; the list over the real
// database and photo store.
struct ListFixture : VehicleFilesFixture {
    // Vehicle ids in the order they were made: index 0 is the fixture's vehicle, then Honda, Mazda
    // and Volvo.
    QStringList ids;
    VehicleListScreen *list = nullptr;

    ListFixture()
    {
        ids << vehicleId;
        for (const QString &make : {QStringLiteral("Honda"), QStringLiteral("Mazda"), QStringLiteral("Volvo")}) {
            advanceSeconds(1);
            ids << await(repo.saveVehicle(vehicleDraft(make, QStringLiteral("Model")), std::nullopt));
        }
        // The list is opened only after all four vehicles exist, so its rows come from its first
        // load.
        list = open(new VehicleListScreen(services(), {}));
    }

    // QPointer turns a row deleted by a rebuild into null rather than leaving it dangling, which
    // the checks at the end rely on.
    QList<QPointer<QWidget>> rowWidgets() const
    {
        QList<QPointer<QWidget>> widgets;
        for (VehicleRow *row : list->rows())
            widgets.append(row);
        return widgets;
    }
};

// The three changes a row can show: a new title, a first photo, and a different main photo.
enum class Change { renamed, photoAdded, mainPhotoChanged };

} // namespace

// Registered so Change can be a QTest data column.
Q_DECLARE_METATYPE(Change)

class TestVehicleListDeliveries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneChangedVehicleMakesAtMostItsOwnRow_data();
    void oneChangedVehicleMakesAtMostItsOwnRow();
};

void TestVehicleListDeliveries::oneChangedVehicleMakesAtMostItsOwnRow_data()
{
    QTest::addColumn<Change>("change");
    // vehicle is an index into ids.
    QTest::addColumn<int>("vehicle");
    QTest::newRow("a vehicle renamed") << Change::renamed << 2;
    QTest::newRow("a photo added") << Change::photoAdded << 1;
    QTest::newRow("the main photo changed") << Change::mainPhotoChanged << 3;
}

void TestVehicleListDeliveries::oneChangedVehicleMakesAtMostItsOwnRow()
{
    QFETCH(Change, change);
    QFETCH(int, vehicle);
    ListFixture f;
    const QString id = f.ids.at(vehicle);
    // In the main-photo case the vehicle first gets a blue photo, so there is a shown photo for
    // the change to replace.
    if (change == Change::mainPhotoChanged) {
        await(f.photos->addFromPaths(id, {f.picture(QStringLiteral("first.png"), Qt::blue)}));
        settle(*f.db);
    }
    QCOMPARE(f.list->rows().size(), 4);
    const QList<QPointer<QWidget>> before = f.rowWidgets();
    // Where the changed vehicle's row sits in the earlier list. That index is skipped in the final
    // checks, since that row may be remade.
    const qsizetype changedAt = before.indexOf(QPointer<QWidget>(f.list->row(id)));
    QVERIFY(changedAt >= 0);
    // Gives the file name of the photo on the vehicle's row, or an empty string when the row or
    // its photo is missing.
    const auto shownFile = [&] {
        const VehicleRow *row = f.list->row(id);
        return row && row->avatar()->photo() ? row->avatar()->photo()->photo().fileName : QString();
    };
    const QString fileBefore = shownFile();

    switch (change) {
    case Change::renamed: {
        VehicleDraft draft = vehicleDraft(QStringLiteral("Renamed"), QStringLiteral("Model"));
        await(f.repo.saveVehicle(draft, id));
        break;
    }
    case Change::photoAdded:
        await(f.photos->addFromPaths(id, {f.picture(QStringLiteral("new.png"))}));
        break;
    case Change::mainPhotoChanged: {
        await(f.photos->addFromPaths(id, {f.picture(QStringLiteral("second.png"), Qt::green)}));
        // The vehicle's photo not shown yet becomes its main one.
        const std::vector<VehiclePhoto> photos = f.storedPhotos();
        // Picks the vehicle's stored photo whose file differs from the one shown before, which is
        // the green one just added.
        const auto other = std::find_if(photos.begin(), photos.end(), [&](const VehiclePhoto &p) {
            return p.vehicleId == id && p.fileName != fileBefore;
        });
        QVERIFY(other != photos.end());
        await(f.repo.setMainPhoto(id, other->id));
        break;
    }
    }
    // The rename case then checks the title at once. The photo cases retry within kWaitMs until
    // the row shows a file that is present and differs from the earlier one.
    settle(*f.db);

    // The change shows in the vehicle's row.
    if (change == Change::renamed)
        QVERIFY2(f.list->row(id)->title()->text().startsWith(QStringLiteral("Renamed")),
                 qPrintable(f.list->row(id)->title()->text()));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!shownFile().isEmpty() && shownFile() != fileBefore, kWaitMs);

    // Every other row is the widget it was; at most the changed vehicle's row is new.
    const QList<QPointer<QWidget>> after = f.rowWidgets();
    QCOMPARE(after.size(), before.size());
    int made = 0;
    // Counts rows absent from the earlier list; only the changed vehicle's row may be among them.
    for (const QPointer<QWidget> &row : after) {
        if (!before.contains(row))
            ++made;
    }
    QVERIFY2(made <= 1, qPrintable(QStringLiteral("%1 rows made").arg(made)));
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (i == changedAt)
            continue;
        // A null pointer here means the row was deleted when its vehicle had not changed.
        QVERIFY2(!before.at(i).isNull(), "a row of an unchanged vehicle was remade");
        QVERIFY(after.contains(before.at(i)));
    }
}

QTEST_MAIN(TestVehicleListDeliveries)
#include "tst_vehicle_list_deliveries.moc"
