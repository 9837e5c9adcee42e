// The insurance rules in a time zone nine hours ahead of UTC, set for the whole process
// before Qt starts.

#include "store/insurance_due.h"
#include "store/insurance_rules.h"
#include "support/repository_fixture.h"

#include <QTest>

#include <time.h>

using namespace peld;
using namespace peld::test;

class TestInsuranceRulesAheadOfUtc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void todayIsTheLocalDateOfTheGivenTime_data();
    void todayIsTheLocalDateOfTheGivenTime();
    void refreshUsesTheOwnersLocalDate();
};

namespace {

// 15:30 UTC on 31 May 2026: already 00:30 on 1 June here.
const QDateTime kInstant(QDate(2026, 5, 31), QTime(15, 30), Qt::UTC);

} // namespace

void TestInsuranceRulesAheadOfUtc::initTestCase()
{
    QCOMPARE(kInstant.toLocalTime().offsetFromUtc(), 9 * 3600);
    QCOMPARE(kInstant.toLocalTime().date(), QDate(2026, 6, 1));
}

void TestInsuranceRulesAheadOfUtc::todayIsTheLocalDateOfTheGivenTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("current");
    QTest::newRow("local time just after midnight") << kInstant.toLocalTime() << false;
    QTest::newRow("the same instant as UTC") << kInstant << true;
}

void TestInsuranceRulesAheadOfUtc::todayIsTheLocalDateOfTheGivenTime()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, current);
    const QDateTime start = day(2025, 6, 1);
    const QDateTime end = day(2026, 5, 31);
    const QString expected = toString(current ? PolicyStatus::current : PolicyStatus::expired);
    QCOMPARE(toString(policyStatus(start, end, now)), expected);
    // A stored date held as a local time keeps its UTC calendar day.
    QCOMPARE(toString(policyStatus(start.toLocalTime(), end.toLocalTime(), now)), expected);
}

void TestInsuranceRulesAheadOfUtc::refreshUsesTheOwnersLocalDate()
{
    // The policy that ended on 31 May has expired here; the one not started yet, although
    // it ends earlier, is the relevant one (on 31 May the first would still be current and
    // its later end would win).
    RepositoryFixture f;
    f.clock.set(kInstant);
    VehicleDraft d = vehicleDraft("Audi", "A1");
    const QString id = await(f.repo.saveVehicle(d, std::nullopt));
    await(f.repo.saveInsurancePolicy(policyDraft(id, day(2025, 6, 1), day(2026, 5, 31)), std::nullopt));
    await(f.repo.saveInsurancePolicy(policyDraft(id, day(2026, 7, 1), day(2026, 5, 1)), std::nullopt));
    QCOMPARE(f.row(f.db->vehicles(), id).insuranceDue, std::optional(day(2026, 5, 1)));

    f.clock.setLocalToday(QDate(2026, 5, 31));
    await(refreshAllInsuranceDue(*f.db, f.clock));
    QCOMPARE(f.row(f.db->vehicles(), id).insuranceDue, std::optional(day(2026, 5, 31)));
}

int main(int argc, char **argv)
{
    qputenv("TZ", "JST-9");
    tzset();
    QCoreApplication app(argc, argv);
    TestInsuranceRulesAheadOfUtc test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_insurance_rules_ahead_of_utc.moc"
