#pragma once

// The day count of a due date checked at the first and the last minute of local days, in
// whatever zone the process was started in (each test program sets TZ before Qt
// starts). Far from UTC the local date and the UTC date differ for hours of every day,
// and on a summer-time change day the local day is 23 or 25 hours long.

#include "costs/reminder.h"
#include "support/cost_records.h"
#include "support/fixed_clock.h"
#include "support/zone_main.h"

#include <QTest>

namespace peld::test {

struct ZoneDay {
    const char *name;
    QDate date;
    int hoursLong; // the length of the local day
};

class DayCountInZone : public QObject {
    Q_OBJECT

public:
    DayCountInZone(int utcOffsetInJanuary, std::vector<ZoneDay> days)
        : utcOffsetInJanuary_(utcOffsetInJanuary), days_(std::move(days)) {}

private Q_SLOTS:
    void zoneIsInEffect()
    {
        QCOMPARE(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(), utcOffsetInJanuary_);
        for (const ZoneDay &d : days_) {
            const QDateTime start(d.date, QTime(0, 0));
            const QDateTime next(d.date.addDays(1), QTime(0, 0));
            QCOMPARE(start.secsTo(next), qint64(d.hoursLong) * 3600);
        }
    }

    void dueTodayAllDayLong_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("localTime");
        for (const ZoneDay &d : days_) {
            QTest::addRow("%s at 00:01", d.name) << d.date << QTime(0, 1);
            QTest::addRow("%s at 23:59", d.name) << d.date << QTime(23, 59);
        }
    }

    void dueTodayAllDayLong()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, localTime);
        FixedClock clock(QDateTime(date, localTime));
        QCOMPARE(clock.localToday(), date);
        const QDateTime due = utcMidnight(date);
        QCOMPARE(daysUntilDate(due, clock), qint64(0));
        QCOMPARE(daysUntilDate(due.addDays(1), clock), qint64(1));
        QCOMPARE(daysUntilDate(due.addDays(-1), clock), qint64(-1));
        QCOMPARE(daysUntilDate(due.addDays(30), clock), qint64(30));
        // The stored date read back as a local time keeps its UTC day.
        QCOMPARE(daysUntilDate(due.toLocalTime(), clock), qint64(0));
    }

private:
    int utcOffsetInJanuary_;
    std::vector<ZoneDay> days_;
};

} // namespace peld::test
