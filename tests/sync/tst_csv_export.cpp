/*
 * Checks the CSV export from end to end. The texts built for vehicles, fuel, services and
 * insurance are compared byte for byte against stored files, written to disk and parsed back by a
 * strict reader that runs under python3, and each cell helper is tested on its own. The shared
 * temporary directory holds every written file, and rowsOf turns the reader's JSON answer into
 * rows of strings. The other cases pin the rules the exporter keeps: formula guarding, quoting
 * only where needed, shortest exact numbers, money from pence, UTC dates, kilometre conversion,
 * stable case-blind sorting and a header alone for empty lists.
 */
#include "sync/csv_export.h"
#include "sync/export_run.h"

#include "export_fixture.h"
#include "support/export_reader.h"
#include "support/test_files.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

#include <cstring>

using namespace peld;
using namespace peld::test;

namespace {

// The rows the strict reader found, as texts.
QList<QStringList> rowsOf(const QJsonObject &read)
{
    QList<QStringList> rows;
    // A reply without a "rows" array yields no rows at all, and any cell that is not a JSON string
    // reads as empty text, so the size checks in the tests are made against what the reader really
    // returned.
    for (const QJsonValue &row : read.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace

// The slots run in the order they are declared, with initTestCase first, so every case after it
// can rely on the temporary directory and python3 being there.
class TestCsvExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void goldenFilesReadBackStrictly_data();
    void goldenFilesReadBackStrictly();
    void guardedTexts_data();
    void guardedTexts();
    void cellsAreQuotedOnlyWhenNeeded_data();
    void cellsAreQuotedOnlyWhenNeeded();
    void quantities_data();
    void quantities();
    void quantitiesReadBackAsTheSameNumber();
    void money_data();
    void money();
    void datesAreTheUtcCalendarDay();
    void kilometresNameTheUnitAndConvert();
    void sortingIsStableAndIgnoresLetterCase();
    void emptyListsGiveTheHeaderAlone_data();
    void emptyListsGiveTheHeaderAlone();

private:
    // One directory serves the whole run and is removed with the test object; each case writes its
    // file under a name inside it.
    QTemporaryDir dir_;
};

void TestCsvExport::initTestCase()
{
    // Without a usable temporary directory, or without a python3 to run the strict reader, no file
    // round trip can run, so the whole run stops here.
    QVERIFY(dir_.isValid());
    QVERIFY2(!systemPython().isEmpty(), "python3 is needed to read the files back");
}

void TestCsvExport::goldenFilesReadBackStrictly_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("text");
    // columns is the cell count expected on every line, the header included, and records is the
    // number of data lines expected; vehicles, fuel and services use miles and GBP while insurance
    // uses EUR, so the stored files fix both the unit and the currency labels.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("records");
    const std::vector<Vehicle> vehicles = exportVehicles();
    QTest::newRow("vehicles") << "vehicles.csv" << vehiclesCsv(vehicles, QStringLiteral("GBP"), DistanceUnit::miles)
                              << 24 << int(vehicles.size());
    QTest::newRow("fuel") << "fuel.csv"
                          << fuelCsv(vehicles, exportFuel(), QStringLiteral("GBP"), DistanceUnit::miles) << 9
                          << int(exportFuel().size());
    QTest::newRow("services") << "service.csv"
                              << servicesCsv(vehicles, exportServices(), QStringLiteral("GBP"), DistanceUnit::miles)
                              << 7 << int(exportServices().size());
    QTest::newRow("insurance") << "insurance.csv" << insuranceCsv(vehicles, exportPolicies(), QStringLiteral("EUR"))
                               << 12 << int(exportPolicies().size());
}

// The files as saved match the reviewed copies byte for byte, and a strict reader finds
// one header, one line per record and the same number of cells on every line.
void TestCsvExport::goldenFilesReadBackStrictly()
{
    QFETCH(QString, golden);
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(int, records);

    // The text becomes the exact bytes that writeExportFile saves, so the comparison covers what
    // lands on disk and not only the characters.
    const QByteArray bytes = exportBytes(text, true);
    // PELD_UPDATE_GOLDEN=1 rewrites the reviewed copies; review the difference before
    // committing it.
    if (qEnvironmentVariableIsSet("PELD_UPDATE_GOLDEN"))
        writeFile(goldenPath(golden), bytes);
    // This byte comparison runs before any parsing, so a byte difference fails the case even when
    // the reader would accept both files.
    QCOMPARE(bytes, readFile(goldenPath(golden)));

    const QString path = dir_.filePath(golden);
    writeExportFile(path, bytes);
    QString problem;
    const QList<QStringList> rows = rowsOf(readBack(QStringLiteral("csv"), path, &problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // One header line plus one line per record: three records, for example, must give four rows.
    QCOMPARE(rows.size(), records + 1);
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), columns);
}

void TestCsvExport::guardedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // A cell starting with =, +, -, @, a tab or a carriage return gets a leading apostrophe; the
    // same character later in the text or after a leading space is left alone, and the empty text
    // stays empty.
    QTest::newRow("equals") << "=1+1" << "'=1+1";
    QTest::newRow("plus") << "+44 800 123" << "'+44 800 123";
    QTest::newRow("hyphen-minus") << "-oil" << "'-oil";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("tab") << "\tx" << "'\tx";
    QTest::newRow("carriage return") << "\rx" << "'\rx";
    QTest::newRow("letter") << "Oil" << "Oil";
    QTest::newRow("later equals") << "a=b" << "a=b";
    QTest::newRow("space first") << " =1" << " =1";
    QTest::newRow("empty") << "" << "";
}

// Every free text, the fuel kind and the vehicle cells included, passes the guard.
void TestCsvExport::guardedTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(guardedCell(text), cell);

    // The make is the tested text and the model is empty, so the vehicle cell is the text plus one
    // space, guarded as a whole: "=1+1" gives "'=1+1 ".
    Vehicle vehicle = costVehicle(fordId, text, QString());
    vehicle.registration = text;
    FuelRecord fuel = costFuel(fordId, day(2025, 1, 1), std::nullopt);
    fuel.kind = text;
    fuel.place = text;
    const QString csv = fuelCsv(std::vector{vehicle}, std::vector{fuel}, QStringLiteral("GBP"), DistanceUnit::miles);
    const QString path = dir_.filePath(QStringLiteral("guard.csv"));
    writeExportFile(path, exportBytes(csv, true));
    QString problem;
    const QList<QStringList> rows = rowsOf(readBack(QStringLiteral("csv"), path, &problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(rows.size(), 2);
    const QStringList &line = rows[1];
    QCOMPARE(line[0], guardedCell(text + QLatin1Char(' '))); // make, a space and the empty model
    // The registration is trimmed before it is guarded, and a blank one shows "No reg.": "\tx"
    // trims to "x", which needs no apostrophe, while the empty row gives "No reg.".
    QCOMPARE(line[1], text.trimmed().isEmpty() ? QStringLiteral("No reg.") : guardedCell(text.trimmed()));
    // Columns 3 and 8 hold the fuel kind and the place, both set to the tested text, so each must
    // equal the guarded cell from the data table.
    QCOMPARE(line[3], cell);
    QCOMPARE(line[8], cell);
    // A missing optional text gives an empty cell, never a guarded one.
    QCOMPARE(guardedCell(std::nullopt), QString());
}

void TestCsvExport::cellsAreQuotedOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Kwik Fit" << "Kwik Fit";
    QTest::newRow("apostrophe") << "'-x" << "'-x";
    // Only a comma, a double quote, a line feed or a carriage return forces quotes, and inner
    // quotes are doubled: say "hi" becomes "say ""hi""". A leading apostrophe alone does not force
    // quoting.
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "'\rb" << "\"'\rb\"";
    QTest::newRow("empty") << "" << "";
}

void TestCsvExport::cellsAreQuotedOnlyWhenNeeded()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    QCOMPARE(csvCell(cell), written);
    // toCsv ends every line, the header included, with CR LF, so a one-column table reads header,
    // CR LF, cell, CR LF.
    QCOMPARE(toCsv({QStringLiteral("h")}, {QStringList{cell}}), QStringLiteral("h\r\n") + written + "\r\n");
}

void TestCsvExport::quantities_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("written");
    // Quantities use the shortest text that reads back as the same double, with a decimal point
    // and no exponent. 45 becomes "45.0" and 1e-7 is written out in full. 0.1 + 0.2 keeps
    // seventeen digits because "0.3" would read back as a different double. Values that are not
    // finite give an empty cell.
    QTest::newRow("whole litres") << 45.0 << "45.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("three decimals") << 12.345 << "12.345";
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("a tenth") << 0.1 << "0.1";
    QTest::newRow("tiny") << 1e-7 << "0.0000001";
    QTest::newRow("huge whole") << 1e21 << "1000000000000000000000.0";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
}

void TestCsvExport::quantities()
{
    QFETCH(double, quantity);
    QFETCH(QString, written);
    QCOMPARE(quantityCell(quantity), written);
}

// The shortest form is exact: it reads back as the very same double.
void TestCsvExport::quantitiesReadBackAsTheSameNumber()
{
    // The fixed seed gives the same 2000 values on every run.
    QRandomGenerator random(20261214);
    for (int i = 0; i < 2000; ++i) {
        // Random 64-bit patterns copied into a double reach every exponent, subnormals and extreme
        // magnitudes included, which a uniform draw from a range would not.
        const quint64 bits = random.generate64();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and the infinities are written as empty cells and cannot read back as themselves, so
        // they are skipped.
        if (!std::isfinite(value))
            continue;
        const QString text = quantityCell(value);
        bool ok = false;
        // Equality here means no digit was lost. The check for "e" that follows proves that even
        // values such as 1e300 are written out digit by digit.
        QCOMPARE(text.toDouble(&ok), value);
        QVERIFY(ok);
        QVERIFY2(!text.contains(QLatin1Char('e')), qPrintable(text));
    }
}

void TestCsvExport::money_data()
{
    QTest::addColumn<qint64>("pence");
    QTest::addColumn<QString>("written");
    // Pence become pounds with exactly two decimals; -5 must give "-0.05", so the sign survives
    // even when the whole-pound part is zero.
    QTest::newRow("pounds and pence") << qint64(1234) << "12.34";
    QTest::newRow("pence only") << qint64(7) << "0.07";
    QTest::newRow("thousand pounds") << qint64(100000) << "1000.00";
    QTest::newRow("negative") << qint64(-250) << "-2.50";
    QTest::newRow("negative pence") << qint64(-5) << "-0.05";
    QTest::newRow("zero") << qint64(0) << "0.00";
}

void TestCsvExport::money()
{
    QFETCH(qint64, pence);
    QFETCH(QString, written);
    QCOMPARE(moneyCell(pence), written);
    // A missing amount gives an empty cell, whatever the row's value.
    QCOMPARE(moneyCell(std::nullopt), QString());
}

void TestCsvExport::datesAreTheUtcCalendarDay()
{
    QCOMPARE(isoDate(day(2026, 3, 1)), QStringLiteral("2026-03-01"));
    // A moment late in the evening west of Greenwich is already the next day in UTC.
    const QDateTime evening(QDate(2026, 3, 1), QTime(22, 0), QTimeZone("America/New_York"));
    // New York is at UTC-5 on 1 March, so 22:00 there is 03:00 UTC on 2 March; the written day
    // follows UTC, not the local calendar.
    QCOMPARE(isoDate(evening), QStringLiteral("2026-03-02"));
    QCOMPARE(isoDate(std::nullopt), QString());
    // An invalid date-time counts as missing and gives an empty cell, just as nullopt does.
    QCOMPARE(isoDate(QDateTime()), QString());
}

void TestCsvExport::kilometresNameTheUnitAndConvert()
{
    Vehicle vehicle = costVehicle(fordId, QStringLiteral("Ford"), QStringLiteral("Focus"));
    // The same 10000 is used for the due mileage and for both odometers, so every km cell expects
    // 10000 × 1.609344 = 16093.44, written as 16093, while the miles export keeps 10000.
    vehicle.serviceDueMileage = 10000;
    FuelRecord fuel = costFuel(fordId, day(2025, 1, 1), 100, 10000);
    ServiceRecord service = costService(fordId, day(2025, 1, 1), 100, 10000);
    const std::vector vehicles{vehicle};

    const QStringList vehicleLines = vehiclesCsv(vehicles, QStringLiteral("USD"), DistanceUnit::km).split("\r\n");
    // A plain comma split works here because none of these cells need quoting. Column 18 is the
    // due mileage and column 22 the purchase price, whose header names the currency passed in.
    QCOMPARE(vehicleLines[0].split(',')[18], QStringLiteral("Service due mileage (km)"));
    QCOMPARE(vehicleLines[0].split(',')[22], QStringLiteral("Purchase price (USD)"));
    QCOMPARE(vehicleLines[1].split(',')[18], QStringLiteral("16093"));

    const QStringList fuelLines = fuelCsv(vehicles, std::vector{fuel}, QStringLiteral("GBP"), DistanceUnit::km).split("\r\n");
    QCOMPARE(fuelLines[0].split(',')[4], QStringLiteral("Odometer (km)"));
    QCOMPARE(fuelLines[1].split(',')[4], QStringLiteral("16093"));
    const QStringList serviceLines =
        servicesCsv(vehicles, std::vector{service}, QStringLiteral("GBP"), DistanceUnit::km).split("\r\n");
    QCOMPARE(serviceLines[0].split(',')[3], QStringLiteral("Odometer (km)"));
    QCOMPARE(serviceLines[1].split(',')[3], QStringLiteral("16093"));
    const QStringList milesLines =
        servicesCsv(vehicles, std::vector{service}, QStringLiteral("GBP"), DistanceUnit::miles).split("\r\n");
    QCOMPARE(milesLines[0].split(',')[3], QStringLiteral("Odometer (miles)"));
    QCOMPARE(milesLines[1].split(',')[3], QStringLiteral("10000"));
}

// Lower-cased names decide, then the date; equal keys keep the order given. Records of
// a vehicle not given come first.
void TestCsvExport::sortingIsStableAndIgnoresLetterCase()
{
    Vehicle zeta = costVehicle(QStringLiteral("z"), QStringLiteral("alfa"), QStringLiteral("Zeta"));
    Vehicle beta = costVehicle(QStringLiteral("b"), QStringLiteral("Alfa"), QStringLiteral("beta"));
    Vehicle twinA = costVehicle(QStringLiteral("t1"), QStringLiteral("Twin"), QStringLiteral("Car"));
    twinA.colour = QStringLiteral("First");
    Vehicle twinB = costVehicle(QStringLiteral("t2"), QStringLiteral("TWIN"), QStringLiteral("car"));
    twinB.colour = QStringLiteral("Second");
    // Lower-cased make and model give "alfa beta" < "alfa zeta" < "twin car" = "twin car", so the
    // order expected is beta, Zeta, then the two twins in the order given, which their colours
    // First and Second show.
    const std::vector vehicles{twinA, zeta, twinB, beta};

    QStringList colours;
    const QStringList lines = vehiclesCsv(vehicles, QStringLiteral("GBP"), DistanceUnit::miles).split("\r\n");
    QStringList models;
    // Splitting on CR LF leaves an empty last piece after the final terminator, so the loop stops
    // one short; index 0 is the header.
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        models << lines[i].split(',')[2];
        colours << lines[i].split(',')[7];
    }
    QCOMPARE(models, (QStringList{"beta", "Zeta", "Car", "car"}));
    QCOMPARE(colours.mid(2), (QStringList{"First", "Second"}));

    // Costs of 1 to 6 pence mark the input order. "gone" matches no vehicle and comes first
    // (0.03). Beta's record follows (0.02), then Zeta's February before its May (0.04, 0.01). Last
    // come the two twins on the same date, in input order (0.05, 0.06).
    std::vector<ServiceRecord> services{
        costService(QStringLiteral("z"), day(2025, 5, 1), 1), costService(QStringLiteral("b"), day(2025, 1, 1), 2),
        costService(QStringLiteral("gone"), day(2025, 9, 1), 3), costService(QStringLiteral("z"), day(2025, 2, 1), 4),
        costService(QStringLiteral("t1"), day(2025, 3, 1), 5), costService(QStringLiteral("t2"), day(2025, 3, 1), 6)};
    const QStringList serviceLines =
        servicesCsv(vehicles, services, QStringLiteral("GBP"), DistanceUnit::miles).split("\r\n");
    QStringList costs;
    for (qsizetype i = 1; i < serviceLines.size() - 1; ++i)
        costs << serviceLines[i].split(',')[4];
    QCOMPARE(costs, (QStringList{"0.03", "0.02", "0.04", "0.01", "0.05", "0.06"}));
    // The unmatched record has empty vehicle and registration cells, so its line starts with two
    // commas before the date.
    QVERIFY(serviceLines[1].startsWith(QLatin1String(",,2025-09-01,")));
}

void TestCsvExport::emptyListsGiveTheHeaderAlone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    // The column counts match the header widths of the stored files: 24, 9, 7 and 12.
    QTest::newRow("vehicles") << vehiclesCsv({}, QStringLiteral("GBP"), DistanceUnit::miles) << 24;
    QTest::newRow("fuel") << fuelCsv({}, {}, QStringLiteral("GBP"), DistanceUnit::miles) << 9;
    QTest::newRow("services") << servicesCsv({}, {}, QStringLiteral("GBP"), DistanceUnit::miles) << 7;
    QTest::newRow("insurance") << insuranceCsv({}, {}, QStringLiteral("GBP")) << 12;
}

void TestCsvExport::emptyListsGiveTheHeaderAlone()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QVERIFY(text.endsWith(QLatin1String("\r\n")));
    // Exactly one CR LF and one line feed in all, so the header is the only line and no bare LF
    // hides in a header cell.
    QCOMPARE(text.count(QLatin1String("\r\n")), 1);
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    // chopped(2) drops the final CR LF; the comma split holds only because no header cell is
    // quoted.
    QCOMPARE(text.chopped(2).split(QLatin1Char(',')).size(), columns);
}

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
