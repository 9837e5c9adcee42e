#include "frame/format/date_format.h"
#include "frame/format/due_colour.h"
#include "frame/format/form_text.h"
#include "frame/format/vehicle_icon.h"
#include "support/fixed_clock.h"

#include <QTest>
#include <QTimeZone>

using namespace peld;

Q_DECLARE_METATYPE(peld::DueColour)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestScreenHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatDate_data();
    void formatDate();
    void dueColour_data();
    void dueColour();
    void todayIsTheLocalDay_data();
    void todayIsTheLocalDay();
    void vehicleIcon_data();
    void vehicleIcon();
    void emptyToNull();
    void hasEngineCapacity_data();
    void hasEngineCapacity();
};

void TestScreenHelpers::formatDate_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight UTC") << utcMidnight(QDate(2026, 3, 5)) << "5 Mar 2026";
    QTest::newRow("two-digit day") << utcMidnight(QDate(2025, 12, 31)) << "31 Dec 2025";
    // The same instant written in zones ahead of and behind UTC keeps its UTC day.
    QTest::newRow("ahead of UTC") << QDateTime(QDate(2026, 3, 5), QTime(1, 0), QTimeZone(3600)) << "5 Mar 2026";
    QTest::newRow("behind UTC") << QDateTime(QDate(2026, 3, 4), QTime(19, 0), QTimeZone(-5 * 3600)) << "5 Mar 2026";
    QTest::newRow("invalid") << QDateTime() << "";
}

void TestScreenHelpers::formatDate()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, text);
    QCOMPARE(peld::formatDate(instant), text);
    if (instant.isValid())
        QCOMPARE(peld::formatDate(instant.toUTC().date()), text);
}

void TestScreenHelpers::dueColour_data()
{
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<int>("leadDays");
    QTest::addColumn<DueColour>("colour");
    QTest::newRow("today, shortest lead") << 0 << 7 << DueColour::orange;
    QTest::newRow("today, no lead at all") << 0 << 0 << DueColour::orange;
    QTest::newRow("yesterday") << -1 << 60 << DueColour::red;
    QTest::newRow("long past") << -400 << 60 << DueColour::red;
    QTest::newRow("last lead day") << 7 << 7 << DueColour::orange;
    QTest::newRow("day after the lead") << 8 << 7 << DueColour::none;
    QTest::newRow("last of 60") << 60 << 60 << DueColour::orange;
    QTest::newRow("61 of 60") << 61 << 60 << DueColour::none;
}

void TestScreenHelpers::dueColour()
{
    QFETCH(int, daysAhead);
    QFETCH(int, leadDays);
    QFETCH(DueColour, colour);
    // Late in the day, so the time of day does not count.
    test::FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59), Qt::UTC));
    clock.setLocalToday(QDate(2026, 3, 14));
    const QDate due = QDate(2026, 3, 14).addDays(daysAhead);
    QCOMPARE(peld::dueColour(utcMidnight(due), leadDays, clock), colour);
    QCOMPARE(peld::dueColour(due, leadDays, clock), colour);
}

void TestScreenHelpers::todayIsTheLocalDay_data()
{
    QTest::addColumn<QDateTime>("now");
    // 14 March 00:30 in UTC+2 is still the 13th in UTC, and 14 March 23:30 in UTC-3 is
    // already the 15th: on the owner's calendar it is the 14th all the same.
    QTest::newRow("local day ahead of UTC") << QDateTime(QDate(2026, 3, 14), QTime(0, 30), QTimeZone(2 * 3600));
    QTest::newRow("local day behind UTC") << QDateTime(QDate(2026, 3, 14), QTime(23, 30), QTimeZone(-3 * 3600));
}

void TestScreenHelpers::todayIsTheLocalDay()
{
    QFETCH(QDateTime, now);
    test::FixedClock clock(now);
    clock.setLocalToday(now.date());
    QCOMPARE(peld::dueColour(QDate(2026, 3, 14), 0, clock), DueColour::orange);
    QCOMPARE(peld::dueColour(QDate(2026, 3, 13), 30, clock), DueColour::red);
    QCOMPARE(peld::dueColour(QDate(2026, 3, 15), 0, clock), DueColour::none);
    QCOMPARE(daysUntil(utcMidnight(QDate(2026, 3, 24)), clock), 10);
    QCOMPARE(daysUntil(utcMidnight(QDate(2026, 3, 24)), QDate(2026, 3, 14)), 10);
}

void TestScreenHelpers::vehicleIcon_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("engine");
    QTest::addColumn<QString>("icon");
    const std::optional<QString> petrol = QStringLiteral("Petrol");
    const std::optional<QString> bev = QStringLiteral("BEV");
    QTest::newRow("motorcycle") << "Motorcycle" << petrol << "two_wheeler";
    QTest::newRow("truck") << "truck" << std::optional<QString>() << "local_shipping";
    QTest::newRow("TRUCK with a space") << "TRUCK " << petrol << "local_shipping";
    QTest::newRow("HGV") << "HGV / Truck" << bev << "local_shipping";
    QTest::newRow("van") << "van" << petrol << "airport_shuttle";
    QTest::newRow("campervan") << "campervan" << petrol << "airport_shuttle";
    QTest::newRow("motorhome") << "Motorhome" << petrol << "rv_hookup";
    QTest::newRow("bus") << "BUS" << petrol << "directions_bus";
    QTest::newRow("tractor") << "Tractor" << petrol << "agriculture";
    QTest::newRow("car") << "Car" << petrol << "directions_car";
    QTest::newRow("electric car") << "Car" << bev << "electric_car";
    QTest::newRow("own type, electric") << "Quad" << bev << "electric_car";
    QTest::newRow("own type, bev in small letters") << "Quad" << std::optional<QString>("bev") << "directions_car";
    QTest::newRow("no engine") << "Car" << std::optional<QString>() << "directions_car";
}

void TestScreenHelpers::vehicleIcon()
{
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, engine);
    QFETCH(QString, icon);
    QCOMPARE(vehicleIconName(peld::vehicleIcon(type, engine)), icon);
}

void TestScreenHelpers::emptyToNull()
{
    QCOMPARE(peld::emptyToNull(QStringLiteral("   ")), std::optional<QString>());
    QCOMPARE(peld::emptyToNull(QString()), std::optional<QString>());
    QCOMPARE(peld::emptyToNull(QStringLiteral(" Notes ")), std::optional<QString>(QStringLiteral("Notes")));
}

void TestScreenHelpers::hasEngineCapacity_data()
{
    QTest::addColumn<std::optional<QString>>("engine");
    QTest::addColumn<bool>("capacity");
    QTest::newRow("Petrol") << std::optional<QString>("Petrol") << true;
    QTest::newRow("Diesel") << std::optional<QString>("Diesel") << true;
    QTest::newRow("Hybrid") << std::optional<QString>("Hybrid") << true;
    QTest::newRow("petrol") << std::optional<QString>("petrol") << false;
    QTest::newRow("BEV") << std::optional<QString>("BEV") << false;
    QTest::newRow("Hydrogen") << std::optional<QString>("Hydrogen") << false;
    QTest::newRow("absent") << std::optional<QString>() << false;
}

void TestScreenHelpers::hasEngineCapacity()
{
    QFETCH(std::optional<QString>, engine);
    QFETCH(bool, capacity);
    QCOMPARE(peld::hasEngineCapacity(engine), capacity);
}

QTEST_GUILESS_MAIN(TestScreenHelpers)
#include "tst_screen_helpers.moc"
