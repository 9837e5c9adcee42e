/*
 * Tests of the pure insurance rules: policy status by calendar day, picking the relevant policy
 * from several, and turning pounds text into pence and back. No database is used. day builds UTC
 * midnights, and each data-driven slot checks every related entry point against the same expected
 * value. Those entry points are policyStatus, isPolicyCurrent and policyStatusOn;
 * pickRelevantPolicy and renewalDateFor; and poundsToPence, isValidPounds and penceToPoundsText.
 */
#include "store/insurance_rules.h"
#include "support/fixed_clock.h"

#include <QTest>

using namespace peld;

// Registered so PolicyStatus values and optional pence amounts can sit in QTest data columns.
Q_DECLARE_METATYPE(PolicyStatus)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Midnight UTC of a date, the form a stored policy day takes in these tests.
QDateTime day(int year, int month, int dayOfMonth) { return utcMidnight(QDate(year, month, dayOfMonth)); }

// A minimal policy-like value: the rules are given member pointers to its start and end, so any
// record with two QDateTime members works.
struct Span {
    QDateTime start;
    QDateTime end;
};

using Spans = QList<Span>;

} // namespace

Q_DECLARE_METATYPE(Spans)

class TestInsuranceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusTextForm();
    void statusByCalendarDay_data();
    void statusByCalendarDay();
    void pickRelevantPolicy_data();
    void pickRelevantPolicy();
    void moneyTexts_data();
    void moneyTexts();
};

void TestInsuranceRules::statusTextForm()
{
    // Each status renders as its type name, a point and its enumerator name; the status tests
    // compare these texts.
    QCOMPARE(toString(PolicyStatus::current), QStringLiteral("PolicyStatus.current"));
    QCOMPARE(toString(PolicyStatus::expired), QStringLiteral("PolicyStatus.expired"));
    QCOMPARE(toString(PolicyStatus::notStarted), QStringLiteral("PolicyStatus.notStarted"));
}

void TestInsuranceRules::statusByCalendarDay_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<PolicyStatus>("status");
    const QDateTime start = day(2026, 1, 1);
    const QDateTime end = day(2026, 12, 31);
    const auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); };
    // Both ends count as whole days: one minute before the start day is not started, while the
    // last minute of the end day is still current.
    QTest::newRow("last evening before") << start << end << at(2025, 12, 31, 23, 59) << PolicyStatus::notStarted;
    QTest::newRow("first morning") << start << end << at(2026, 1, 1, 0, 0) << PolicyStatus::current;
    QTest::newRow("middle") << start << end << at(2026, 7, 1, 12, 0) << PolicyStatus::current;
    QTest::newRow("last evening") << start << end << at(2026, 12, 31, 23, 59) << PolicyStatus::current;
    QTest::newRow("day after") << start << end << at(2027, 1, 1, 0, 0) << PolicyStatus::expired;
    // An end before the start: not started until the start day, expired from then on.
    QTest::newRow("reversed, before start") << day(2026, 6, 1) << day(2026, 1, 1) << at(2026, 5, 31, 12, 0)
                                            << PolicyStatus::notStarted;
    // On the start day itself a reversed policy is already expired, because its end day lies
    // before it.
    QTest::newRow("reversed, start day") << day(2026, 6, 1) << day(2026, 1, 1) << at(2026, 6, 1, 0, 0)
                                         << PolicyStatus::expired;
    // A stored date's day is its UTC date, whatever zone the value is given in.
    QTest::newRow("end given in another zone")
        << start << QDateTime(QDate(2026, 12, 30), QTime(19, 0), QTimeZone(-5 * 3600)) << at(2026, 12, 31, 8, 0)
        << PolicyStatus::current;
}

void TestInsuranceRules::statusByCalendarDay()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QDateTime, now);
    QFETCH(PolicyStatus, status);
    // now is UTC, so now.date() is the same UTC day, and policyStatusOn with a bare date must
    // agree with policyStatus.
    QCOMPARE(toString(policyStatus(start, end, now)), toString(status));
    // isPolicyCurrent must be true exactly for the rows whose status is current.
    QCOMPARE(isPolicyCurrent(start, end, now), status == PolicyStatus::current);
    QCOMPARE(toString(policyStatusOn(start, end, now.date())), toString(status));
}

void TestInsuranceRules::pickRelevantPolicy_data()
{
    // Today is 14 March 2026; `picked` is the index in the list, or -1 for none.
    QTest::addColumn<Spans>("items");
    QTest::addColumn<int>("picked");
    // running covers today and ends 13 April; renewal starts the next day, so it has not started;
    // endsToday ends on today itself.
    const Span running{day(2025, 4, 13), day(2026, 4, 13)};
    const Span renewal{day(2026, 4, 14), day(2027, 4, 13)};
    const Span expired{day(2024, 1, 1), day(2025, 1, 1)};
    const Span nextWeek{day(2026, 3, 21), day(2026, 9, 21)};
    const Span endsToday{day(2025, 3, 15), day(2026, 3, 14)};
    QTest::newRow("empty") << Spans{} << -1;
    // Of a current and a not-started policy, the one with the later end wins wherever it stands,
    // so the renewal ending in 2027 is picked in both orders.
    QTest::newRow("renewal stored beside the running policy") << Spans{running, renewal} << 1;
    QTest::newRow("renewal first in the list") << Spans{renewal, running} << 0;
    // An expired policy is passed over while a current or not-started one exists.
    QTest::newRow("expired and one starting next week") << Spans{expired, nextWeek} << 1;
    // With nothing current or upcoming, the expired policy with the latest end is chosen, here the
    // one ending 1 June 2025.
    QTest::newRow("all expired: the latest end") << Spans{expired, {day(2024, 6, 1), day(2025, 6, 1)}, expired} << 1;
    QTest::newRow("ending today is still current") << Spans{expired, endsToday} << 1;
    // Equal ends keep the earlier entry in the list.
    QTest::newRow("equal ends: the first") << Spans{{day(2026, 1, 1), day(2026, 12, 31)}, {day(2026, 2, 1), day(2026, 12, 31)}}
                                           << 0;
    QTest::newRow("equal expired ends: the first") << Spans{expired, {day(2024, 6, 1), day(2025, 1, 1)}} << 0;
    // Whole instants are compared, not days.
    QTest::newRow("later in the same day wins") << Spans{running, {day(2025, 4, 13), day(2026, 4, 13).addSecs(60)}} << 1;
    // Not started counts whatever its end: it wins over an expired policy that ended later.
    QTest::newRow("not started with an end before its start")
        << Spans{{day(2025, 3, 1), day(2026, 3, 1)}, {day(2026, 5, 1), day(2026, 2, 1)}} << 1;
}

void TestInsuranceRules::pickRelevantPolicy()
{
    QFETCH(Spans, items);
    QFETCH(int, picked);
    const QDate today(2026, 3, 14);
    // Both calls get the same list and today; renewalDateFor must give exactly the picked policy's
    // end, or nothing when none is picked.
    const auto result = peld::pickRelevantPolicy(items, &Span::start, &Span::end, today);
    const auto renewal = renewalDateFor(items, &Span::start, &Span::end, today);
    if (picked < 0) {
        QVERIFY(!result);
        QVERIFY(!renewal);
        return;
    }
    QVERIFY(result);
    QCOMPARE(result->start, items[picked].start);
    QCOMPARE(result->end, items[picked].end);
    QCOMPARE(renewal, std::optional(items[picked].end));
}

void TestInsuranceRules::moneyTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("pence");
    QTest::addColumn<bool>("valid");
    const std::optional<qint64> none;
    // Spaces and commas group thousands: "1 000" is 1000 pounds, which is 100000 pence.
    QTest::newRow("space between thousands") << "1 000" << std::optional<qint64>(100000) << true;
    QTest::newRow("pound sign") << "£12" << std::optional<qint64>(1200) << true;
    QTest::newRow("grouped with pence") << "1,234.56" << std::optional<qint64>(123456) << true;
    // One decimal digit is tenths of a pound: 0.5 gives 50 pence.
    QTest::newRow("half a pound") << "0.5" << std::optional<qint64>(50) << true;
    // A whole-number part is required, and a point must be followed by digits.
    QTest::newRow("no whole part") << ".5" << none << false;
    QTest::newRow("trailing point") << "12." << none << false;
    QTest::newRow("minus sign") << "-1" << none << false;
    QTest::newRow("final line break") << "12\n" << none << false;
    QTest::newRow("ten digits") << "1234567890" << none << false;
    QTest::newRow("letters") << "ten" << none << false;
    // Empty or blank text gives no amount yet counts as valid, unlike malformed text, which gives
    // no amount and is invalid.
    QTest::newRow("empty") << "" << none << true;
    QTest::newRow("spaces only") << "   " << none << true;
}

void TestInsuranceRules::moneyTexts()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, pence);
    QFETCH(bool, valid);
    // The pound-sign row expects 1200 both with the sign passed explicitly and with the default
    // call, so the default also accepts the sign.
    QCOMPARE(poundsToPence(text, {QStringLiteral("£")}), pence);
    QCOMPARE(poundsToPence(text), pence);
    QCOMPARE(isValidPounds(text), valid);
    // Formatting the pence as pounds text and parsing it back must give the same amount.
    if (pence)
        QCOMPARE(poundsToPence(penceToPoundsText(*pence)), pence);
}

QTEST_APPLESS_MAIN(TestInsuranceRules)
#include "tst_insurance_rules.moc"
