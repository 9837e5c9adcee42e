// The sale pack: its sections and rules, and which photos it takes.

#include "reports/report_fonts.h"
#include "reports/report_layout.h"
#include "reports/report_pdf.h"
#include "reports/sale_pack.h"
#include "reports/sale_pack_photos.h"
#include "support/await.h"
#include "support/sample_records.h"
#include "support/fixed_clock.h"
#include "support/test_files.h"
#include "support/test_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace peld;
using namespace peld::test;

namespace {

const ReportSection &section(const ReportData &pack, const QString &heading)
{
    // Compares each optional heading with the name. A section without a heading never matches.
    for (const ReportSection &s : pack.sections)
        if (s.heading == heading)
            return s;
    // A missing heading throws, so the calling test fails there.
    throw std::runtime_error("no such section");
}

QStringList firstCells(const ReportSection &s)
{
    QStringList out;
    // value(0) yields an empty string for a row with no cells.
    for (const QStringList &row : s.rows)
        out.append(row.value(0));
    return out;
}

// Makes a receipt document of vehicle "v", whose file name is the id plus ".pdf". A deleted
// document gets its deletion time set to its creation time.
VehicleDocument document(const QString &id, const QString &title, const QDateTime &created, bool deleted = false)
{
    VehicleDocument d;
    d.id = id;
    d.vehicleId = QStringLiteral("v");
    d.title = title;
    d.originalName = id + QStringLiteral(".pdf");
    d.category = QStringLiteral("Receipt");
    d.createdAt = created;
    if (deleted)
        d.deletedAt = created;
    return d;
}

// The pictures a PDF holds, as pdfimages writes them out, in the order printed.
QList<QImage> picturesIn(const QByteArray &pdf)
{
    // The directory and the files pdfimages writes into it are removed when this returns. The
    // images are already loaded into memory by then.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pack.pdf"));
    writeFile(file, pdf);
    QProcess process;
    // pdfimages writes picture-000.png, picture-001.png and so on. The zero-padded numbers make
    // name order the same as print order.
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, dir.filePath(QStringLiteral("picture"))});
    // Waits up to two minutes. On timeout or a non-zero exit it returns no pictures, which fails
    // the callers' count checks.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    QList<QImage> pictures;
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("picture-*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        pictures.append(QImage(dir.filePath(name)));
    return pictures;
}

// The wide thresholds allow for the colour drift of JPEG compression and scaling.
bool isRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

// Photo `index` of vehicle "v", its file "p<index>.<extension>".
VehiclePhoto photoNumber(int index, const char *extension, bool isMain)
{
    VehiclePhoto p;
    p.id = QStringLiteral("p%1").arg(index);
    p.vehicleId = QStringLiteral("v");
    p.fileName = p.id + QLatin1Char('.') + QLatin1String(extension);
    p.isMain = isMain;
    return p;
}

// The sale pack's pictures of `photos`, whose files lie in `dir`.
SalePackPhotos shrunkFrom(const QTemporaryDir &dir, const std::vector<VehiclePhoto> &photos)
{
    // The resolver maps each photo to its file in `dir`. await blocks until the shrinking finishes
    // and returns its result.
    return await(shrinkSalePackPhotos(
        photos, [&](const VehiclePhoto &p) { return std::optional<QString>(dir.filePath(p.fileName)); }));
}

} // namespace

class TestSalePack : public QObject {
    Q_OBJECT

private Q_SLOTS:

    void sectionsInOrder();
    void detailsLeaveOutPrices();
    void serviceDueText_data();
    void serviceDueText();
    void historyAndTotal_data();
    void historyAndTotal();
    void costsCarryTheGivenCurrency();
    void documentsNewestFirstWithNames();
    void noRegistrationSaysSo();
    void photosHeroAndSeven_data();
    void photosHeroAndSeven();
    void aPhonePhotoPrintsUpright_data();
    void aPhonePhotoPrintsUpright();

private:
    // The clock stands at 23:30 UTC on 14 March. Tests that set the local day to the 15th simulate
    // a zone ahead of UTC.
    FixedClock clock_{QDateTime(QDate(2026, 3, 14), QTime(23, 30), Qt::UTC)};
    const Currency pounds_ = currencyFromCode(QStringLiteral("GBP"));
};

void TestSalePack::sectionsInOrder()
{
    // The local day is a day after the UTC day, so a date taken from UTC would show the 14th.
    clock_.setLocalToday(QDate(2026, 3, 15));
    const Vehicle v = costVehicle("v", "Audi", "A3");
    const ReportData pack = buildSalePack(v, {}, {}, false, DistanceUnit::miles, pounds_, clock_);
    QCOMPARE(pack.title, QStringLiteral("Sale pack - Audi A3"));
    // One local day for both lines, even where the UTC day differs.
    QCOMPARE(pack.subtitle, QStringLiteral("AB12 CDE  |  Prepared 15 Mar 2026"));
    QCOMPARE(pack.generated, QStringLiteral("Prepared by the owner from PELD records, 15 Mar 2026"));
    QStringList headings;
    for (const ReportSection &s : pack.sections) {
        headings.append(s.heading.value_or(QString()));
        // No sale pack section starts its own page or uses grid column widths.
        QVERIFY(!s.newPage && !s.grid);
    }
    QCOMPARE(headings, (QStringList{"Vehicle details", "Key dates", "Service history", "Receipts and documents on file"}));
    QCOMPARE(section(pack, "Key dates").emptyText, QStringLiteral("No dates recorded."));
    QCOMPARE(section(pack, "Service history").emptyText, QStringLiteral("No service records."));
    // A vehicle with a registration gets one note; a blank registration adds a second.
    QCOMPARE(pack.notes.size(), 1);
    QVERIFY(!pack.landscape);
}

void TestSalePack::detailsLeaveOutPrices()
{
    Vehicle v = costVehicle("v", "Audi", "A3");
    // Prices and the purchase date are filled in, and the vehicle is marked sold, so that leaving
    // them out cannot be put down to them being empty.
    v.purchasePricePence = 1200000;
    v.salePricePence = 900000;
    v.purchaseDate = day(2020, 5, 1);
    v.owned = false;
    v.soldDate = day(2025, 5, 1);
    const QStringList items =
        firstCells(section(buildSalePack(v, {}, {}, false, DistanceUnit::miles, pounds_, clock_), "Vehicle details"));
    QVERIFY(items.contains(QStringLiteral("Make")));
    // None of these labels may appear among the detail rows' first cells.
    for (const char *hidden : {"Purchase price", "Sale price", "Purchase date"})
        QVERIFY2(!items.contains(QString::fromLatin1(hidden)), hidden);
}

void TestSalePack::serviceDueText_data()
{
    QTest::addColumn<bool>("date");
    QTest::addColumn<bool>("mileage");
    QTest::addColumn<QString>("expected");
    // The due date comes first, and the mileage takes a thousands separator and the distance unit.
    QTest::newRow("both") << true << true << "1 Mar 2027 or at 45,000 miles";
    QTest::newRow("mileage only") << false << true << "at 45,000 miles";
    // With neither a due date nor a due mileage, there is no "Service due" row at all.
    QTest::newRow("neither") << false << false << "";
}

void TestSalePack::serviceDueText()
{
    QFETCH(bool, date);
    QFETCH(bool, mileage);
    QFETCH(QString, expected);
    Vehicle v = costVehicle("v", "Audi", "A3");
    if (date)
        v.serviceDue = day(2027, 3, 1);
    if (mileage)
        v.serviceDueMileage = 45000;
    const ReportSection keys =
        section(buildSalePack(v, {}, {}, false, DistanceUnit::miles, pounds_, clock_), "Key dates");
    const qsizetype at = firstCells(keys).indexOf(QStringLiteral("Service due"));
    // The row exists exactly when some due text is expected.
    QCOMPARE(at >= 0, !expected.isEmpty());
    if (at >= 0)
        QCOMPARE(keys.rows.at(at).at(1), expected);
}

void TestSalePack::historyAndTotal_data()
{
    QTest::addColumn<bool>("includeCosts");
    QTest::addColumn<bool>("anyCost");
    QTest::addColumn<QStringList>("lastRow");
    // With costs, the last row is a total: empty middle cells and £150.00. That is the newer
    // record's 15000 pence only, since the older has no cost and the deleted one is left out.
    QTest::newRow("costs") << true << true << QStringList{"Total", "", "", "", "£150.00"};
    // Costs are asked for but none are recorded, so no total row is added. The last row is the
    // older record, with "-" for each blank cell.
    QTest::newRow("costs, none recorded") << true << false << QStringList{"12 Jan 2025", "-", "-", "-", "-"};
    // Without costs the cost column is gone, leaving four cells.
    QTest::newRow("no costs") << false << true << QStringList{"12 Jan 2025", "-", "-", "-"};
}

void TestSalePack::historyAndTotal()
{
    QFETCH(bool, includeCosts);
    QFETCH(bool, anyCost);
    QFETCH(QStringList, lastRow);
    // The newer record costs 15000 pence (£150.00) only when anyCost is set, and is at 30,000
    // miles.
    ServiceRecord newer = costService("v", day(2026, 2, 1), anyCost ? std::optional<qint64>(15000) : std::nullopt, 30000);
    newer.garage = QStringLiteral("Smiths");
    // The padded notes are expected trimmed in the first row.
    newer.notes = QStringLiteral("  Oil and filter  ");
    ServiceRecord older = costService("v", day(2025, 1, 12), std::nullopt);
    // A garage of only spaces counts as blank and shows as "-".
    older.garage = QStringLiteral("  ");
    // The deleted record's 99900 pence must appear nowhere, neither as a row nor in the total.
    ServiceRecord gone = costService("v", day(2025, 6, 1), 99900);
    gone.deletedAt = day(2025, 7, 1);
    // The records are given oldest first with the deleted one between them. The rows come out
    // newest first.
    const std::vector<ServiceRecord> records{older, gone, newer};
    const ReportSection history =
        section(buildSalePack(costVehicle("v", "Audi", "A3"), records, {}, includeCosts, DistanceUnit::miles, pounds_,
                              clock_),
                "Service history");
    QCOMPARE(history.columns.size(), includeCosts ? 5 : 4);
    QCOMPARE(*history.flex, includeCosts ? (QList<int>{2, 2, 3, 5, 2}) : (QList<int>{2, 2, 3, 5}));
    QCOMPARE(history.rows.first().mid(0, 4), (QStringList{"1 Feb 2026", "30,000 miles", "Smiths", "Oil and filter"}));
    QCOMPARE(history.rows.last(), lastRow);
    // There are two live records, plus a total row only when costs are included and at least one
    // is recorded.
    QCOMPARE(history.rows.size(), includeCosts && anyCost ? 3 : 2);
}

void TestSalePack::costsCarryTheGivenCurrency()
{
    const std::vector<ServiceRecord> records{costService("v", day(2026, 2, 1), 15000),
                                             costService("v", day(2025, 1, 12), 2550)};
    const ReportSection history =
        section(buildSalePack(costVehicle("v", "Audi", "A3"), records, {}, true, DistanceUnit::miles,
                              currencyFromCode(QStringLiteral("EUR")), clock_),
                "Service history");
    // 15000 pence in euros prints as €150.00.
    QCOMPARE(history.rows.at(0).last(), QStringLiteral("€150.00"));
    QCOMPARE(history.rows.at(1).last(), QStringLiteral("€25.50"));
    // The total is 15000 + 2550 = 17550, printed as €175.50.
    QCOMPARE(history.rows.last(), (QStringList{"Total", "", "", "", "€175.50"}));
}

void TestSalePack::documentsNewestFirstWithNames()
{
    const std::vector<VehicleDocument> docs{document("old", "Receipt for tyres", day(2024, 1, 1)),
                                            document("blank", "  ", day(2025, 1, 1)),
                                            document("gone", "Deleted", day(2025, 6, 1), true)};
    const ReportSection files = section(buildSalePack(costVehicle("v", "Audi", "A3"), {}, docs, false,
                                                      DistanceUnit::miles, pounds_, clock_),
                                        "Receipts and documents on file");
    // A title of only spaces falls back to the file name, "blank.pdf". The deleted document is
    // left out and the rest come newest first by creation date.
    QCOMPARE(files.rows, (QList<QStringList>{{"blank.pdf", "Receipt", "1 Jan 2025"},
                                             {"Receipt for tyres", "Receipt", "1 Jan 2024"}}));
}

void TestSalePack::noRegistrationSaysSo()
{
    Vehicle v = costVehicle("v", "Audi", "A3");
    // A registration of only spaces counts as none recorded.
    v.registration = QStringLiteral(" ");
    const ReportData pack = buildSalePack(v, {}, {}, false, DistanceUnit::miles, pounds_, clock_);
    QVERIFY(pack.subtitle.startsWith(QStringLiteral("No reg.")));
    QCOMPARE(pack.notes.size(), 2);
    QCOMPARE(pack.notes.last(),
             QStringLiteral("Registration unknown: the registration has not been recorded for this vehicle."));
}

void TestSalePack::photosHeroAndSeven_data()
{
    // Ten photos are made, photo 3 being the main one. `broken` lists the photos whose files are
    // not images.
    QTest::addColumn<QList<int>>("broken");
    QTest::addColumn<int>("gallery");
    QTest::addColumn<bool>("hero");
    // The good main photo becomes the hero, and seven of the other nine fill the gallery.
    QTest::newRow("ten good") << QList<int>{} << 7 << true;
    // Two broken photos leave exactly seven good ones beside the main photo for the gallery.
    QTest::newRow("two broken") << QList<int>{2, 5} << 7 << true;
    // A broken main photo leaves no hero, and nothing else is promoted to take its place. The
    // gallery still takes seven of the nine good ones.
    QTest::newRow("main broken") << QList<int>{3} << 7 << false;
}

void TestSalePack::photosHeroAndSeven()
{
    QFETCH(QList<int>, broken);
    QFETCH(int, gallery);
    QFETCH(bool, hero);
    QTemporaryDir dir;
    std::vector<VehiclePhoto> photos;
    for (int i = 0; i < 10; ++i) {
        const VehiclePhoto p = photoNumber(i, "png", i == 3);
        const QString file = dir.filePath(p.fileName);
        if (broken.contains(i)) {
            writeFile(file, "not a picture");
        } else {
            QImage image(1600, 1200, QImage::Format_RGB32);
            // Each photo gets a different hue, 30 degrees apart.
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            QVERIFY(image.save(file));
        }
        photos.push_back(p);
    }
    const SalePackPhotos out = shrunkFrom(dir, photos);
    QCOMPARE(out.hero.has_value(), hero);
    if (hero)
        QCOMPARE(QImage::fromData(*out.hero).width(), salePackHeroWidth);
    QCOMPARE(out.gallery.size(), gallery);
    for (const QByteArray &bytes : out.gallery)
        QCOMPARE(QImage::fromData(bytes).width(), salePackGalleryWidth);
}

void TestSalePack::aPhonePhotoPrintsUpright_data()
{
    QTest::addColumn<int>("orientation");
    // Names for the eight standard EXIF orientation values, in order from 1.
    const char *names[] = {"as stored",        "mirrored",           "turned half round",
                           "mirrored top to bottom", "across the diagonal", "turned a quarter right",
                           "across the other diagonal", "turned a quarter left"};
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("%d: %s", orientation, names[orientation - 1]) << orientation;
}

// A photo whose file asks to be turned or mirrored is printed as the phone showed it, the
// main photo and a gallery photo alike: read back from the PDF, landscape with the red
// corner at the top left.
void TestSalePack::aPhonePhotoPrintsUpright()
{
    QFETCH(int, orientation);
    QTemporaryDir dir;
    std::vector<VehiclePhoto> photos;
    for (int i = 0; i < 2; ++i) {
        const VehiclePhoto p = photoNumber(i, "jpg", i == 0);
        // Both photos hold the same turned or mirrored JPEG. Photo 0, the main one, becomes the
        // hero and photo 1 the gallery picture.
        writeFile(dir.filePath(p.fileName), orientedJpeg(orientation));
        photos.push_back(p);
    }
    const SalePackPhotos shrunk = shrunkFrom(dir, photos);
    QVERIFY(shrunk.hero);
    // Once turned upright, the hero is landscape, two thirds as high as it is wide.
    QCOMPARE(QImage::fromData(*shrunk.hero).size(), QSize(salePackHeroWidth, salePackHeroWidth * 2 / 3));
    QCOMPARE(shrunk.gallery.size(), 1);

    // The report has no sections, so the two photos are the only pictures in the PDF.
    ReportData data;
    data.title = QStringLiteral("Sale pack");
    data.generated = QStringLiteral("Generated 14 Dec 2026 09:05");
    const ReportFonts fonts;
    const QList<QImage> printed =
        picturesIn(writeReportPdf(layoutReport(data, fonts, shrunk.hero, shrunk.gallery), fonts));
    QCOMPARE(printed.size(), 2);
    for (const QImage &picture : printed) {
        const int w = picture.width(), h = picture.height();
        QVERIFY2(w > h, qPrintable(QStringLiteral("%1x%2").arg(w).arg(h)));
        // Each corner is sampled a sixteenth of the way in. Red must be at the top left and blue
        // at the other three corners, which any wrong turn or mirror would move.
        QVERIFY(isRed(picture.pixelColor(w / 16, h / 16)));
        QVERIFY(isBlue(picture.pixelColor(w - 1 - w / 16, h / 16)));
        QVERIFY(isBlue(picture.pixelColor(w / 16, h - 1 - h / 16)));
        QVERIFY(isBlue(picture.pixelColor(w - 1 - w / 16, h - 1 - h / 16)));
    }
}

QTEST_MAIN(TestSalePack)
#include "tst_sale_pack.moc"
