#include "support/vehicle_files_fixture.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/fuel_section.h"
#include "support/fuel_section_reading.h"
#include "ui/vehicles/photo_grid_view.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// How many row looks a list has made, once every row has its look: a delivery that
// changes one row makes one more.
int madeWithAll(RecordRowsView *rows)
{
    (void)rows->looks();
    return rows->rowsMade();
}

// How many thumbnail pictures the grid has made, once every photo has its picture.
int picturesWithAll(PhotoGridView *grid)
{
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        (void)grid->picture(row);
    return grid->picturesMade();
}

// A vehicle with three fill-ups, two service visits, two photos and two documents, and
// its detail screen over the real database.
struct DetailFixture : VehicleFilesFixture {
    VehicleDetailScreen *detail = nullptr;

    DetailFixture()
    {
        clock.setLocalToday(QDate(2026, 3, 14));
        for (int i = 0; i < 3; ++i)
            addFuel(day(2026, 1, 5 + 7 * i), 10000 + 300 * i, 30 + i);
        for (int i = 0; i < 2; ++i) {
            ServiceRecordDraft d;
            d.date = day(2025, 6 + i, 1);
            d.mileage = 9000 + 500 * i;
            d.garage = QStringLiteral("Garage %1").arg(i + 1);
            await(repo.addServiceRecord(vehicleId, d));
            advanceSeconds(1);
        }
        await(photos->addFromPaths(vehicleId, {picture(QStringLiteral("a.jpg")), picture(QStringLiteral("b.png"))}));
        for (const QString &name : {QStringLiteral("Invoice.pdf"), QStringLiteral("Costs.csv")}) {
            await(documents->addFiles(vehicleId, {file(name)}));
            advanceSeconds(60);
        }
        detail = open(new VehicleDetailScreen(services(), vehicleId, {}));
    }

    void addFuel(const QDateTime &date, qint64 mileage, double quantity)
    {
        FuelRecordDraft d;
        d.date = date;
        d.kind = storedFuelKind(FuelKind::fuel);
        d.mileage = mileage;
        d.quantity = quantity;
        await(repo.addFuelRecord(vehicleId, d));
        advanceSeconds(1);
    }

    FuelSection *fuel() const { return detail->findChild<FuelSection *>(); }

    // Every widget of the page (and every row of its record lists) that a delivery of one
    // list must leave as it is.
    struct Page {
        QPointer<QWidget> typeValue;
        QPointer<QWidget> header;
        int fuelRowsMade = 0;
        int serviceRowsMade = 0;
        int documentRowsMade = 0;
        int picturesMade = 0;
    };
    Page page() const
    {
        return {detail->value(QStringLiteral("vehicleType")),
                detail->findChild<QWidget *>(QStringLiteral("vehicleHeader")),
                madeWithAll(fuel()->rows()),
                madeWithAll(detail->serviceRows()),
                madeWithAll(detail->documentSection()->rows()),
                picturesWithAll(detail->photoSection()->grid())};
    }
};

enum class List { fuel, service, thumbnails, documents, none };

// Every list of the page but `changed` kept all its rows' widgets.
void verifyOthersKept(const DetailFixture::Page &after, const DetailFixture::Page &before, List changed)
{
    const std::pair<List, int DetailFixture::Page::*> records[] = {
        {List::fuel, &DetailFixture::Page::fuelRowsMade},
        {List::service, &DetailFixture::Page::serviceRowsMade},
        {List::documents, &DetailFixture::Page::documentRowsMade},
        {List::thumbnails, &DetailFixture::Page::picturesMade},
    };
    for (const auto &[list, made] : records)
        if (list != changed)
            QCOMPARE(after.*made, before.*made);
}

} // namespace

class TestDetailPageDeliveries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anAddedFuelRecordMakesOnlyItsRow();
    void anAddedServiceRecordMakesOnlyItsRow();
    void anEditedDocumentRemakesOnlyItsRow();
    void aChangedVehicleRedrawsItsOwnRowsOnly();
};

void TestDetailPageDeliveries::anAddedFuelRecordMakesOnlyItsRow()
{
    DetailFixture f;
    const DetailFixture::Page before = f.page();
    QCOMPARE(fuelRowLines(f.fuel()).size(), 3);
    QVERIFY(before.typeValue);

    f.addFuel(day(2026, 2, 20), 11000, 40);
    settle(*f.db);
    const DetailFixture::Page after = f.page();
    // The new record is the newest: a row of its own at the top, the rest as they were.
    QCOMPARE(fuelRowLines(f.fuel()).size(), 4);
    QCOMPARE(fuelRowLines(f.fuel()).front().front(), QStringLiteral("20 Feb 2026 • 40.00 L"));
    QCOMPARE(after.fuelRowsMade - before.fuelRowsMade, 1);
    QCOMPARE(after.typeValue.data(), before.typeValue.data());
    QCOMPARE(after.header.data(), before.header.data());
    verifyOthersKept(after, before, List::fuel);
    // The figures follow the new record.
    QCOMPARE(fuelCards(f.fuel()).front().lines.front().value, QStringLiteral("133.0 L in 4 fill-ups"));
}

void TestDetailPageDeliveries::anAddedServiceRecordMakesOnlyItsRow()
{
    DetailFixture f;
    const DetailFixture::Page before = f.page();
    QCOMPARE(f.detail->serviceLines().size(), 2);

    ServiceRecordDraft d;
    d.date = day(2026, 3, 1);
    d.garage = QStringLiteral("Garage 3");
    await(f.repo.addServiceRecord(f.vehicleId, d));
    settle(*f.db);
    const DetailFixture::Page after = f.page();
    QCOMPARE(f.detail->serviceLines().size(), 3);
    QCOMPARE(f.detail->serviceLines().front().front(), QStringLiteral("1 Mar 2026 • Garage 3"));
    QCOMPARE(after.serviceRowsMade - before.serviceRowsMade, 1);
    verifyOthersKept(after, before, List::service);
    QCOMPARE(after.typeValue.data(), before.typeValue.data());
}

void TestDetailPageDeliveries::anEditedDocumentRemakesOnlyItsRow()
{
    DetailFixture f;
    const DetailFixture::Page before = f.page();
    DocumentSection *section = f.detail->documentSection();
    const QList<RowLook> rows = section->rows()->looks();
    QCOMPARE(rows.size(), 2);
    // Newest first: the spreadsheet, then the invoice.
    QCOMPARE(rows.at(1).title, QStringLiteral("Invoice"));

    await(f.repo.updateDocument(section->documents().at(1).id, QStringLiteral("Service invoice"), QStringLiteral("March invoice")));
    settle(*f.db);
    const DetailFixture::Page after = f.page();
    QCOMPARE(section->rows()->looks().size(), 2);
    // One row made again, the other kept.
    QCOMPARE(after.documentRowsMade - before.documentRowsMade, 1);
    QCOMPARE(section->rows()->looks().at(0), rows.at(0));
    const RowLook edited = section->rows()->looks().at(1);
    QCOMPARE(edited.title, QStringLiteral("March invoice"));
    QVERIFY2(edited.subtitle.startsWith(QStringLiteral("Service invoice • ")), qPrintable(edited.subtitle));
    verifyOthersKept(after, before, List::documents);
    QCOMPARE(after.typeValue.data(), before.typeValue.data());
}

void TestDetailPageDeliveries::aChangedVehicleRedrawsItsOwnRowsOnly()
{
    DetailFixture f;
    const DetailFixture::Page before = f.page();
    QCOMPARE(f.detail->value(QStringLiteral("colour"))->text(), vehicleDraft("Ford", "Focus").colour);

    VehicleDraft changed = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    changed.colour = QStringLiteral("Racing Green");
    await(f.repo.saveVehicle(changed, f.vehicleId));
    settle(*f.db);
    QCOMPARE(f.detail->value(QStringLiteral("colour"))->text(), QStringLiteral("Racing Green"));
    const DetailFixture::Page after = f.page();
    QVERIFY(before.typeValue.isNull()); // the vehicle's own rows are made again
    QCOMPARE(after.header.data(), before.header.data());
    verifyOthersKept(after, before, List::none);
}

QTEST_MAIN(TestDetailPageDeliveries)
#include "tst_detail_page_deliveries.moc"
