/*
 * Exercises the reminder layer: buildReminders turns each vehicle's recorded MOT, tax, insurance
 * and service dates into Reminder values ordered soonest first, and the day-count helpers turn a
 * due date and a local today into wording. describe flattens a reminder list into strings that can
 * be compared, and allFourDue supplies a vehicle whose dates run in a different order from the
 * per-vehicle type order, so a correct result proves the sort. The last test drives
 * Reminder::daysUntil and whenText through a FixedClock, so the counts never depend on the
 * machine's date.
 */
#include "reminders/reminder.h"
#include "store/vehicle.h"
#include "support/sample_records.h"
#include "support/fixed_clock.h"

#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// "v1 MOT 2026-03-01" and so on: what a test compares.
QStringList describe(const std::vector<Reminder> &reminders)
{
    QStringList lines;
    // Taking the date after converting to UTC matches how daysUntilDate reads a due date, so a
    // reminder held with a local offset still prints its UTC calendar day.
    for (const Reminder &r : reminders)
        lines << r.vehicleId() + QLatin1Char(' ') + reminderTypeLabel(r.type()) + QLatin1Char(' ')
                     + r.due().toUTC().date().toString(Qt::ISODate);
    return lines;
}

// Vehicle with every reminder date set, used both as an owned vehicle and, with owned cleared, as
// one that must produce nothing.
Vehicle allFourDue(const QString &id)
{
    Vehicle v = costVehicle(id, QStringLiteral("Ford"), QStringLiteral("Focus"));
    v.motDue = day(2026, 9, 1);
    v.taxDue = day(2026, 3, 1);
    v.insuranceDue = day(2026, 7, 1);
    v.serviceDue = day(2026, 1, 1);
    return v;
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whenTextForDays_data();
    void whenTextForDays();
    void daysCountCalendarDays_data();
    void daysCountCalendarDays();

    void ownedVehicleGivesEachDateSoonestFirst();
    void vehiclesNoLongerOwnedAndMileageOnlyGiveNothing();
    void equalDatesKeepTheVehicleOrder();
    void keyIdentifiesTheDueDate();
    void reminderCountsDaysFromTheClocksToday();
};

void TestReminders::whenTextForDays_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("-3") << qint64(-3) << "overdue by 3 days";
    QTest::newRow("-2") << qint64(-2) << "overdue by 2 days";
    // Only -1 and 1 take a singular or special form; every other magnitude on either side is
    // pluralised.
    QTest::newRow("-1") << qint64(-1) << "overdue by 1 day";
    QTest::newRow("0") << qint64(0) << "due today";
    QTest::newRow("1") << qint64(1) << "due tomorrow";
    // Each count from 2 to 14 is checked on its own, not just the edges of the range.
    for (qint64 d = 2; d <= 14; ++d)
        QTest::addRow("%lld", qlonglong(d)) << d << QStringLiteral("due in %1 days").arg(d);
    // Large counts are printed without a thousands separator.
    QTest::newRow("no grouping") << qint64(1234) << "due in 1234 days";
    QTest::newRow("long overdue") << qint64(-1000) << "overdue by 1000 days";
}

void TestReminders::whenTextForDays()
{
    QFETCH(qint64, days);
    QFETCH(QString, text);
    QCOMPARE(peld::whenTextForDays(days), text);
}

void TestReminders::daysCountCalendarDays_data()
{
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("days");
    QTest::newRow("same day") << day(2026, 3, 1) << QDate(2026, 3, 1) << qint64(0);
    QTest::newRow("day before, not a leap year") << day(2026, 3, 1) << QDate(2026, 2, 28) << qint64(1);
    QTest::newRow("day after") << day(2026, 3, 1) << QDate(2026, 3, 2) << qint64(-1);
    // 2028 is a leap year, so 28 February to 1 March is two days, unlike the 2026 row above.
    QTest::newRow("across 29 February") << day(2028, 3, 1) << QDate(2028, 2, 28) << qint64(2);
    QTest::newRow("late in the UTC day still counts as its day")
        << QDateTime(QDate(2026, 3, 1), QTime(23, 59), Qt::UTC) << QDate(2026, 3, 1) << qint64(0);
    // 01:00 at UTC+5 on 2 March is 20:00 UTC on 1 March, so the count against 1 March is 0.
    QTest::newRow("a date given in another zone is read in UTC")
        << QDateTime(QDate(2026, 3, 2), QTime(1, 0), QTimeZone(5 * 3600))
        << QDate(2026, 3, 1) << qint64(0);
    // No 29 February falls between these dates, so a full year is 365 days.
    QTest::newRow("a year ahead") << day(2027, 3, 1) << QDate(2026, 3, 1) << qint64(365);
}

void TestReminders::daysCountCalendarDays()
{
    QFETCH(QDateTime, due);
    QFETCH(QDate, today);
    QFETCH(qint64, days);
    QCOMPARE(daysUntilDate(due, today), days);
}

void TestReminders::ownedVehicleGivesEachDateSoonestFirst()
{
    const std::vector<Vehicle> vehicles{allFourDue(QStringLiteral("v1"))};
    const std::vector<Reminder> reminders = buildReminders(vehicles);
    QCOMPARE(describe(reminders), QStringList({"v1 Service 2026-01-01", "v1 Tax 2026-03-01",
                                               "v1 Insurance renewal 2026-07-01", "v1 MOT 2026-09-01"}));
    // The display name joins make and model with a space.
    QCOMPARE(reminders.front().vehicleName(), QStringLiteral("Ford Focus"));
}

void TestReminders::vehiclesNoLongerOwnedAndMileageOnlyGiveNothing()
{
    Vehicle sold = allFourDue(QStringLiteral("sold"));
    sold.owned = false;
    // A service due only by mileage has no date, so it yields no reminder.
    Vehicle mileageOnly = costVehicle(QStringLiteral("m"), QStringLiteral("Kia"), QString());
    mileageOnly.serviceDueMileage = 12000;
    Vehicle noModel = costVehicle(QStringLiteral("n"), QStringLiteral("Kia"), QString());
    noModel.taxDue = day(2026, 5, 1);
    const std::vector<Vehicle> vehicles{sold, mileageOnly, noModel};
    const std::vector<Reminder> reminders = buildReminders(vehicles);
    QCOMPARE(describe(reminders), QStringList({"n Tax 2026-05-01"}));
    // With an empty model the name still keeps the joining space.
    QCOMPARE(reminders.front().vehicleName(), QStringLiteral("Kia "));
    // An empty vehicle list gives an empty result rather than failing.
    QVERIFY(buildReminders(std::vector<Vehicle>()).empty());
}

void TestReminders::equalDatesKeepTheVehicleOrder()
{
    // The list comes ordered by make and model; on one date the order is vehicle, then
    // MOT, tax, insurance, service.
    Vehicle a = costVehicle(QStringLiteral("a"), QStringLiteral("Audi"), QStringLiteral("A3"));
    Vehicle b = costVehicle(QStringLiteral("b"), QStringLiteral("BMW"), QStringLiteral("X1"));
    Vehicle c = costVehicle(QStringLiteral("c"), QStringLiteral("Citroen"), QStringLiteral("C1"));
    a.serviceDue = a.motDue = day(2026, 6, 1);
    b.motDue = day(2026, 6, 1);
    b.taxDue = day(2026, 5, 1);
    c.insuranceDue = c.taxDue = day(2026, 6, 1);
    const std::vector<Vehicle> vehicles{a, b, c};
    // Traced: b's May tax comes first by date; on 1 June, a's MOT precedes its service, and c's
    // tax precedes its insurance even though insurance was assigned first.
    QCOMPARE(describe(buildReminders(vehicles)),
             QStringList({"b Tax 2026-05-01", "a MOT 2026-06-01", "a Service 2026-06-01", "b MOT 2026-06-01",
                          "c Tax 2026-06-01", "c Insurance renewal 2026-06-01"}));
}

void TestReminders::keyIdentifiesTheDueDate()
{
    Vehicle v = costVehicle(QStringLiteral("v1"), QStringLiteral("Ford"), QStringLiteral("Focus"));
    // A stored date read back as a local time still gives the UTC form.
    v.motDue = day(2026, 3, 1).toLocalTime();
    const std::vector<Vehicle> before{v};
    const QString key = buildReminders(before).front().key();
    // The key joins vehicle id, type label and the due time in UTC ISO form with milliseconds,
    // separated by bars.
    QCOMPARE(key, QStringLiteral("v1|MOT|2026-03-01T00:00:00.000Z"));

    v.make = QStringLiteral("FORD");
    v.model = QStringLiteral("Fiesta");
    const std::vector<Vehicle> renamed{v};
    // Changing make or model leaves the key unchanged, so it rests only on id, type and date.
    QCOMPARE(buildReminders(renamed).front().key(), key);

    v.motDue = day(2026, 3, 2);
    const std::vector<Vehicle> moved{v};
    QCOMPARE(buildReminders(moved).front().key(), QStringLiteral("v1|MOT|2026-03-02T00:00:00.000Z"));

    v.insuranceDue = day(2026, 3, 2);
    const std::vector<Vehicle> both{v};
    // On the same date MOT sorts before insurance, so back() picks the insurance reminder.
    QCOMPARE(buildReminders(both).back().key(), QStringLiteral("v1|Insurance renewal|2026-03-02T00:00:00.000Z"));
}

void TestReminders::reminderCountsDaysFromTheClocksToday()
{
    Vehicle v = costVehicle(QStringLiteral("v1"), QStringLiteral("Ford"), QStringLiteral("Focus"));
    v.taxDue = day(2026, 3, 1);
    const std::vector<Vehicle> vehicles{v};
    const Reminder reminder = buildReminders(vehicles).front();
    FixedClock clock;
    clock.setLocalToday(QDate(2026, 2, 27));
    // 27 February to 1 March 2026 is two days, as 2026 has no 29 February.
    QCOMPARE(reminder.daysUntil(clock), qint64(2));
    QCOMPARE(reminder.whenText(clock), QStringLiteral("due in 2 days"));
    clock.setLocalToday(QDate(2026, 3, 2));
    // Moving the clock changes the wording of the same reminder, so the count is worked out on
    // each call, not when the reminder is built.
    QCOMPARE(reminder.whenText(clock), QStringLiteral("overdue by 1 day"));
}

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
