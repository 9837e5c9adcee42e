#include "frame/sample/sample_data.h"

#include <QTest>

using namespace peld;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30));
const QDateTime kToday(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC);

qint64 daysBeforeToday(const QDateTime &date) { return date.secsTo(kToday) / 86400; }

template <typename R>
QList<R> of(const QList<R> &records, const QString &vehicleId)
{
    QList<R> out;
    for (const R &r : records)
        if (r.vehicleId == vehicleId)
            out << r;
    return out;
}

const Vehicle &vehicle(const SampleDataSet &set, const QString &id)
{
    for (const Vehicle &v : set.vehicles)
        if (v.id == id)
            return v;
    qFatal("no such sample vehicle");
}

} // namespace

class TestSampleData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counts();
    void golf();
    void serviceHistoryLengths_data();
    void serviceHistoryLengths();
    void leafCharges();
    void soldAndSornVehicles();
    void policiesFollowTheDueDate();
    void photosAndTheirPictures();
    void theDayAloneDecides();
};

void TestSampleData::counts()
{
    const SampleDataSet set = buildSampleData(kNow);
    QCOMPARE(set.garages.size(), 4);
    QCOMPARE(set.vehicles.size(), 10);
    QCOMPARE(set.serviceRecords.size(), 42);
    QCOMPARE(set.fuelRecords.size(), 56);
    QCOMPARE(set.insurancePolicies.size(), 16);
    QCOMPARE(set.breakdownCovers.size(), 2);
    QCOMPARE(set.photos.size(), 11);
    QCOMPARE(set.photoSpecs.size(), 11);

    QSet<QString> ids;
    for (const Vehicle &v : set.vehicles) {
        ids << v.id;
        QVERIFY(!v.deletedAt);
    }
    QCOMPARE(ids.size(), 10);
    QCOMPARE(set.garages[1].email, std::optional<QString>(QStringLiteral("bookings@quickfittyresandexhausts.example")));
    QCOMPARE(set.breakdownCovers[1].renewalDate, kToday.addDays(-5));
}

void TestSampleData::golf()
{
    const SampleDataSet set = buildSampleData(kNow);
    const QString id = QStringLiteral("sample-golf");
    const QList<ServiceRecord> services = of(set.serviceRecords, id);
    QList<qint64> ages, mileages, costs;
    for (const ServiceRecord &s : services) {
        ages << daysBeforeToday(s.date);
        mileages << s.mileage.value();
        costs << s.costPence.value();
        QCOMPARE(s.garageId, std::optional<QString>(QStringLiteral("sample-garage-0")));
        QCOMPARE(s.garage, std::optional<QString>(QStringLiteral("Hillside Motors")));
        QCOMPARE(s.createdAt, s.date);
    }
    QCOMPARE(ages, QList<qint64>({339, 579, 819, 1059, 1299}));
    QCOMPARE(mileages, QList<qint64>({22363, 18089, 13815, 9541, 5267}));
    QCOMPARE(costs, QList<qint64>({35500, 22500, 9500, 55000, 42000}));
    QCOMPARE(services[0].id, QStringLiteral("sample-golf-svc0"));

    const QList<FuelRecord> fuel = of(set.fuelRecords, id);
    QCOMPARE(fuel.size(), 8);
    QCOMPARE(daysBeforeToday(fuel[0].date), 151);
    QCOMPARE(fuel[0].mileage, std::optional<qint64>(25711));
    QCOMPARE(fuel[0].quantity, 38.0);
    QCOMPARE(fuel[0].costPence, std::optional<qint64>(5358));
    QCOMPARE(fuel[0].kind, QStringLiteral("Fuel"));
    QCOMPARE(daysBeforeToday(fuel[7].date), 4);

    const QList<InsurancePolicyRecord> policies = of(set.insurancePolicies, id);
    QCOMPARE(policies.size(), 2);
    QCOMPARE(policies[0].policyNumber, QStringLiteral("SMP-GOL-041"));
    QCOMPARE(policies[1].policyNumber, QStringLiteral("SMP-GOL-042"));
    QCOMPARE(policies[0].annualCostPence, std::optional<qint64>(35712));
    QCOMPARE(policies[1].notes, std::optional<QString>(QStringLiteral("No claims discount protected.")));
    QCOMPARE(policies[1].claimsEmail, std::optional<QString>(QStringLiteral("claims@samplemutual.example")));
    QCOMPARE(policies[1].claimsWebsite, std::optional<QString>(QStringLiteral("https://samplemutual.example")));

    const Vehicle &golf = vehicle(set, id);
    QCOMPARE(golf.motDue, std::optional<QDateTime>(kToday.addDays(12)));
    QCOMPARE(golf.serviceDue, std::optional<QDateTime>(kToday.addDays(-9)));
    QCOMPARE(golf.purchaseDate, std::optional<QDateTime>(kToday.addDays(-1500)));
    QVERIFY(golf.owned);
    QCOMPARE(golf.createdAt, QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC));
}

void TestSampleData::serviceHistoryLengths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("oldestMileage");
    QTest::newRow("leaf: the fifth would be too old") << "leaf" << 4 << qint64(-1);
    QTest::newRow("tiger: oldest reading kept at 0") << "tiger" << 3 << qint64(0);
    QTest::newRow("cb500: one, 120 days old") << "cb500" << 1 << qint64(-1);
}

void TestSampleData::serviceHistoryLengths()
{
    QFETCH(QString, key);
    QFETCH(int, count);
    QFETCH(qint64, oldestMileage);
    const SampleDataSet set = buildSampleData(kNow);
    const QList<ServiceRecord> services = of(set.serviceRecords, QStringLiteral("sample-") + key);
    QCOMPARE(services.size(), count);
    if (oldestMileage >= 0)
        QCOMPARE(services.last().mileage, std::optional<qint64>(oldestMileage));
    if (key == QLatin1String("cb500"))
        QCOMPARE(daysBeforeToday(services[0].date), 120);
}

void TestSampleData::leafCharges()
{
    const SampleDataSet set = buildSampleData(kNow);
    const QList<FuelRecord> fuel = of(set.fuelRecords, QStringLiteral("sample-leaf"));
    QCOMPARE(fuel.size(), 8);
    QCOMPARE(fuel[0].quantity, 34.0);
    QCOMPARE(fuel[1].quantity, 38.0);
    QCOMPARE(fuel[2].quantity, 42.0);
    QCOMPARE(fuel[3].quantity, 34.0);
    QCOMPARE(fuel[1].costPence, std::optional<qint64>(285)); // 38 kWh at 0.075
    QCOMPARE(fuel[0].kind, QStringLiteral("Charge"));
    QCOMPARE(fuel[0].place, std::optional<QString>(QStringLiteral("Home charger")));
}

void TestSampleData::soldAndSornVehicles()
{
    const SampleDataSet set = buildSampleData(kNow);
    const Vehicle &defender = vehicle(set, QStringLiteral("sample-defender"));
    QVERIFY(!defender.owned);
    QCOMPARE(defender.soldDate, std::optional<QDateTime>(kToday.addDays(-400)));
    QCOMPARE(defender.salePricePence, std::optional<qint64>(1150000));
    QCOMPARE(daysBeforeToday(of(set.serviceRecords, defender.id)[0].date), 490);

    const Vehicle &cb500 = vehicle(set, QStringLiteral("sample-cb500"));
    QCOMPARE(cb500.registration, QString());
    QCOMPARE(cb500.sornDate, std::optional<QDateTime>(kToday.addDays(-190)));
    QVERIFY(cb500.owned);
    for (const QString &id : {defender.id, cb500.id, QStringLiteral("sample-tractor")})
        QVERIFY2(of(set.fuelRecords, id).isEmpty(), qPrintable(id));
    QVERIFY(of(set.insurancePolicies, cb500.id).isEmpty());
    QVERIFY(of(set.insurancePolicies, defender.id).isEmpty());
}

void TestSampleData::policiesFollowTheDueDate()
{
    const SampleDataSet set = buildSampleData(kNow);
    for (const Vehicle &v : set.vehicles) {
        const QList<InsurancePolicyRecord> policies = of(set.insurancePolicies, v.id);
        if (policies.isEmpty())
            continue;
        QCOMPARE(policies.size(), 2);
        QCOMPARE(std::optional<QDateTime>(policies[1].endDate), v.insuranceDue);
        QCOMPARE(policies[1].startDate, policies[1].endDate.addDays(-364));
        QCOMPARE(policies[0].endDate, policies[1].startDate.addDays(-1));
    }
    const QList<InsurancePolicyRecord> california = of(set.insurancePolicies, QStringLiteral("sample-california"));
    QCOMPARE(california[0].policyNumber, QStringLiteral("SMP-CAL-0101"));
    QCOMPARE(california[1].policyNumber, QStringLiteral("SMP-CAL-0102"));
}

void TestSampleData::photosAndTheirPictures()
{
    const SampleDataSet set = buildSampleData(kNow);
    QCOMPARE(set.photos[0].fileName, QStringLiteral("sample-golf-0.png"));
    QVERIFY(set.photos[0].isMain);
    QCOMPARE(set.photos[1].id, QStringLiteral("sample-golf-photo1"));
    QVERIFY(!set.photos[1].isMain);
    QCOMPARE(set.photos[0].createdAt.secsTo(set.photos[1].createdAt), 1);
    QCOMPARE(set.photoSpecs[0], (SamplePhotoSpec{QStringLiteral("sample-golf-0.png"), QStringLiteral("car"), 0xFF1E5AA8}));
    // 0x1E5AA8 lightened: 30 -> 109, 90 -> 148, 168 -> 198.
    QCOMPARE(set.photoSpecs[1].colour, 0xFF6D94C6u);
    QCOMPARE(set.photoSpecs.last().kind, QStringLiteral("tractor"));
}

void TestSampleData::theDayAloneDecides()
{
    const SampleDataSet morning = buildSampleData(QDateTime(QDate(2026, 12, 15), QTime(0, 1)));
    const SampleDataSet evening = buildSampleData(QDateTime(QDate(2026, 12, 15), QTime(23, 59)));
    QCOMPARE(morning.vehicles, evening.vehicles);
    QCOMPARE(morning.serviceRecords, evening.serviceRecords);
    QCOMPARE(morning.fuelRecords, evening.fuelRecords);
    QCOMPARE(morning.insurancePolicies, evening.insurancePolicies);
    QCOMPARE(morning.photoSpecs, evening.photoSpecs);
    const SampleDataSet nextDay = buildSampleData(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    QCOMPARE(nextDay.vehicles[0].motDue, std::optional<QDateTime>(kToday.addDays(13)));
}

QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_sample_data.moc"
