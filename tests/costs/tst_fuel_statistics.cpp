#include "costs/fuel_statistics.h"
#include "support/sample_records.h"

#include <QTest>

using namespace peld;
using namespace peld::test;

Q_DECLARE_METATYPE(DistanceUnit)
Q_DECLARE_METATYPE(FuelKind)

namespace {

FuelRecord fill(const QString &id, const QDateTime &date, std::optional<qint64> mileage, double quantity,
                std::optional<qint64> costPence, bool isFull = true)
{
    FuelRecord f;
    f.id = id;
    f.vehicleId = QStringLiteral("v1");
    f.date = date;
    f.kind = QStringLiteral("Fuel");
    f.mileage = mileage;
    f.quantity = quantity;
    f.costPence = costPence;
    f.isFull = isFull;
    return f;
}

// Full at 10,000 miles (30 L), partial at 10,200 (10 L), full at 10,400 (20 L).
std::vector<FuelRecord> threeFills(std::optional<qint64> firstCost, std::optional<qint64> partialCost)
{
    return {fill("a", day(2026, 1, 1), 10'000, 30, firstCost),
            fill("b", day(2026, 1, 8), 10'200, 10, partialCost, false),
            fill("c", day(2026, 1, 15), 10'400, 20, 3'000)};
}

} // namespace

class TestFuelStatistics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyList();
    void partialFillWithoutCost();
    void everyRecordCosted();
    void sortsByDateThenMileage();
    void fullRecordWithoutMileageResets();
    void lowerReadingReanchors();
    void recordsBeforeTheFirstAnchorBelongToNoSegment();
    void aKindSummarisesOnlyItsOwnRecords();

    void kindsAndUnits();
    void efficiencyText_data();
    void efficiencyText();
};

void TestFuelStatistics::emptyList()
{
    const FuelSummary s = summarise({});
    QCOMPARE(s, FuelSummary());
    QCOMPARE(s.count, 0);
    QVERIFY(!s.pricePerUnit && !s.distancePerUnit && !s.costPerMile);
}

void TestFuelStatistics::partialFillWithoutCost()
{
    const std::vector<FuelRecord> records = threeFills(std::nullopt, std::nullopt);
    const FuelSummary s = summarise(records);
    QCOMPARE(s.count, 3);
    QCOMPARE(s.totalQuantity, 60.0);
    QCOMPARE(s.totalCostPence, qint64(3'000));
    QCOMPARE(s.pricePerUnit, std::optional(150.0)); // 3,000p over the 20 L that have a cost
    QCOMPARE(s.efficiencyById.keys(), QList<QString>({"c"}));
    QCOMPARE(s.efficiencyById.value("c"), 400.0 / 30.0);
    QCOMPARE(s.distancePerUnit, std::optional(400.0 / 30.0));
    QCOMPARE(s.costPerMile, std::nullopt);
    // The given list is left as it was.
    QCOMPARE(records.front().id, QStringLiteral("a"));
}

void TestFuelStatistics::everyRecordCosted()
{
    const FuelSummary s = summarise(threeFills(4'500, 1'500));
    QCOMPARE(s.totalCostPence, qint64(9'000));
    QCOMPARE(s.pricePerUnit, std::optional(9'000.0 / 60.0));
    // The anchor's cost counts in the price per unit, not in the segment.
    QCOMPARE(s.costPerMile, std::optional((1'500.0 + 3'000.0) / 400.0));
    QCOMPARE(s.distancePerUnit, std::optional(400.0 / 30.0));
}

void TestFuelStatistics::sortsByDateThenMileage()
{
    // Given newest first; on the same date the lower mileage comes first, a missing one
    // counting as 0.
    const QDateTime d = day(2026, 2, 1);
    const std::vector<FuelRecord> records{
        fill("late", d, 10'500, 25, 100),
        fill("early", d, 10'000, 40, 100),
        fill("blank", d, std::nullopt, 5, 100, false),
        fill("first", day(2026, 1, 1), 9'000, 40, 100),
    };
    const FuelSummary s = summarise(records);
    // first (anchor 9,000) -> blank (5 L) -> early (40 L, 1,000 miles) -> late (25 L, 500 miles).
    QCOMPARE(s.efficiencyById.value("early"), 1'000.0 / 45.0);
    QCOMPARE(s.efficiencyById.value("late"), 500.0 / 25.0);
    QCOMPARE(s.distancePerUnit, std::optional(1'500.0 / 70.0));
    QCOMPARE(s.costPerMile, std::optional(300.0 / 1'500.0));
}

void TestFuelStatistics::fullRecordWithoutMileageResets()
{
    const std::vector<FuelRecord> records{
        fill("a", day(2026, 1, 1), 10'000, 30, 100),
        fill("b", day(2026, 1, 8), std::nullopt, 30, 100),
        fill("c", day(2026, 1, 15), 10'600, 30, 100),
        fill("d", day(2026, 1, 22), 11'000, 20, 100),
    };
    const FuelSummary s = summarise(records);
    QCOMPARE(s.efficiencyById.keys(), QList<QString>({"d"}));
    QCOMPARE(s.distancePerUnit, std::optional(400.0 / 20.0));
}

void TestFuelStatistics::lowerReadingReanchors()
{
    const std::vector<FuelRecord> records{
        fill("a", day(2026, 1, 1), 10'000, 30, 100),
        fill("b", day(2026, 1, 8), 9'000, 30, 100),  // lower: measures nothing, new anchor
        fill("c", day(2026, 1, 15), 9'000, 30, 100), // equal: the same
        fill("d", day(2026, 1, 22), 9'300, 10, 100),
    };
    const FuelSummary s = summarise(records);
    QCOMPARE(s.efficiencyById.keys(), QList<QString>({"d"}));
    QCOMPARE(s.distancePerUnit, std::optional(30.0));
    QCOMPARE(s.costPerMile, std::optional(100.0 / 300.0));
}

void TestFuelStatistics::recordsBeforeTheFirstAnchorBelongToNoSegment()
{
    const std::vector<FuelRecord> records{
        fill("p", day(2026, 1, 1), 9'000, 15, std::nullopt, false),
        fill("a", day(2026, 1, 2), 10'000, 30, 100),
        fill("z", day(2026, 1, 3), 10'100, 0, 100), // nothing filled since the anchor: no segment
    };
    const FuelSummary s = summarise(records);
    QVERIFY(s.efficiencyById.isEmpty());
    QCOMPARE(s.distancePerUnit, std::nullopt);
    QCOMPARE(s.costPerMile, std::nullopt);
    QCOMPARE(s.pricePerUnit, std::optional(200.0 / 30.0));
}

void TestFuelStatistics::aKindSummarisesOnlyItsOwnRecords()
{
    // The three fills with a charge and a record of an unknown kind between them: the
    // fuel figures are those of the three alone.
    std::vector<FuelRecord> records = threeFills(4'500, 1'500);
    FuelRecord charge = fill("k", day(2026, 1, 10), 10'300, 8, 300);
    charge.kind = QStringLiteral("Charge");
    FuelRecord other = fill("x", day(2026, 1, 12), 10'350, 5, 700);
    other.kind = QStringLiteral("Gas");
    records.insert(records.begin() + 2, {charge, other});
    QCOMPARE(summarise(records, FuelKind::fuel), summarise(threeFills(4'500, 1'500)));
    const FuelSummary charged = summarise(records, FuelKind::charge);
    QCOMPARE(charged.count, 1);
    QCOMPARE(charged.totalQuantity, 8.0);
    QCOMPARE(charged.totalCostPence, qint64(300));
    QCOMPARE(summarise(records).count, 5);
}

void TestFuelStatistics::kindsAndUnits()
{
    QCOMPARE(kindsFor("BEV"), QList<FuelKind>({FuelKind::charge}));
    QCOMPARE(kindsFor("Hybrid"), QList<FuelKind>({FuelKind::fuel, FuelKind::charge}));
    QCOMPARE(kindsFor("bev"), QList<FuelKind>({FuelKind::fuel}));
    QCOMPARE(kindsFor("Petrol"), QList<FuelKind>({FuelKind::fuel}));
    QCOMPARE(quantityUnit(FuelKind::charge, "Hydrogen"), QStringLiteral("kWh"));
    QCOMPARE(quantityUnit(FuelKind::fuel, "Hydrogen"), QStringLiteral("kg"));
    QCOMPARE(quantityUnit(FuelKind::fuel, "Diesel"), QStringLiteral("L"));
    // The kinds as stored, and any other stored text as no kind.
    QCOMPARE(storedFuelKind(FuelKind::fuel), QStringLiteral("Fuel"));
    QCOMPARE(storedFuelKind(FuelKind::charge), QStringLiteral("Charge"));
    QCOMPARE(fuelKindOf(QStringLiteral("Fuel")), std::optional(FuelKind::fuel));
    QCOMPARE(fuelKindOf(QStringLiteral("Charge")), std::optional(FuelKind::charge));
    QCOMPARE(fuelKindOf(QStringLiteral("charge")), std::nullopt);
    QCOMPARE(fuelKindOf(QStringLiteral("Gas")), std::nullopt);
}

void TestFuelStatistics::efficiencyText_data()
{
    QTest::addColumn<FuelKind>("kind");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<DistanceUnit>("unit");
    QTest::addColumn<double>("milesPerUnit");
    QTest::addColumn<QString>("text");
    const DistanceUnit mi = DistanceUnit::miles;
    const DistanceUnit km = DistanceUnit::km;
    QTest::newRow("petrol, miles, 10") << FuelKind::fuel << "Petrol" << mi << 10.0 << "45.5 mpg";
    QTest::newRow("petrol, miles, 0") << FuelKind::fuel << "Petrol" << mi << 0.0 << "0.0 mpg";
    QTest::newRow("petrol, km, 10") << FuelKind::fuel << "Petrol" << km << 10.0 << "6.2 L/100km";
    QTest::newRow("petrol, km, 0") << FuelKind::fuel << "Petrol" << km << 0.0 << "-";
    QTest::newRow("charge, miles, 10") << FuelKind::charge << "BEV" << mi << 10.0 << "10.00 mi/kWh";
    QTest::newRow("charge, miles, 0") << FuelKind::charge << "BEV" << mi << 0.0 << "0.00 mi/kWh";
    QTest::newRow("charge, km, 10") << FuelKind::charge << "Hybrid" << km << 10.0 << "6.2 kWh/100km";
    QTest::newRow("charge, km, 0") << FuelKind::charge << "Hybrid" << km << 0.0 << "-";
    QTest::newRow("hydrogen, miles, 10") << FuelKind::fuel << "Hydrogen" << mi << 10.0 << "10.0 mi/kg";
    QTest::newRow("hydrogen, miles, 0") << FuelKind::fuel << "Hydrogen" << mi << 0.0 << "0.0 mi/kg";
    QTest::newRow("hydrogen, km, 10") << FuelKind::fuel << "Hydrogen" << km << 10.0 << "6.21 kg/100km";
    QTest::newRow("hydrogen, km, 0") << FuelKind::fuel << "Hydrogen" << km << 0.0 << "-";
    QTest::newRow("a half rounds away from zero") << FuelKind::charge << "BEV" << mi << 3.125 << "3.13 mi/kWh";
    QTest::newRow("diesel, miles, 11") << FuelKind::fuel << "Diesel" << mi << 11.0 << "50.0 mpg";
}

void TestFuelStatistics::efficiencyText()
{
    QFETCH(FuelKind, kind);
    QFETCH(QString, engine);
    QFETCH(DistanceUnit, unit);
    QFETCH(double, milesPerUnit);
    QFETCH(QString, text);
    QCOMPARE(peld::efficiencyText(kind, engine, unit, milesPerUnit), text);
}

QTEST_GUILESS_MAIN(TestFuelStatistics)
#include "tst_fuel_statistics.moc"
