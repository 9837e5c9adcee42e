#pragma once

// The day count of a due date checked at the first and the last minute of local days, in
// whatever zone the process was started in (each test program sets TZ before Qt
// starts). Far from UTC the local date and the UTC date differ for hours of every day,
// and on a summer-time change day the local day is 23 or 25 hours long. The due colour
// counts from the same local day as the words beside it.

#include "reminders/reminder.h"
#include "frame/format/due_colour.h"
#include "support/sample_records.h"
#include "support/fixed_clock.h"
#include "support/zone_main.h"

#include <QTest>

Q_DECLARE_METATYPE(peld::DueColour)

namespace peld::test {

struct ZoneDay {
    const char *name;
    QDate date;
    int hoursLong; // the length of the local day
};

// A local moment, a due date and what the owner is shown for it (lead time 7 days).
struct Moment {
    const char *name;
    QDate date;
    QTime time;
    QDate due;
    const char *words;
    DueColour colour;
};

class DayCountInZone : public QObject {
    Q_OBJECT

public:
    DayCountInZone(int utcOffsetInJanuary, std::vector<ZoneDay> days, std::vector<Moment> moments = {})
        : utcOffsetInJanuary_(utcOffsetInJanuary), days_(std::move(days)), moments_(std::move(moments)) {}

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
        // Due today is orange even with no lead time, yesterday red, tomorrow not yet.
        QCOMPARE(dueColour(due, 0, clock), DueColour::orange);
        QCOMPARE(dueColour(date, 0, clock), DueColour::orange);
        QCOMPARE(dueColour(due.addDays(-1), 30, clock), DueColour::red);
        QCOMPARE(dueColour(due.addDays(1), 0, clock), DueColour::none);
    }

    // Every minute of each day: "due today" is never drawn red, "overdue" always is,
    // and a date within the lead time is orange.
    void colourFollowsTheWordsAllDay()
    {
        for (const ZoneDay &d : days_) {
            for (QDateTime local(d.date, QTime(0, 0)); local.date() == d.date; local = local.addSecs(60)) {
                FixedClock clock(local);
                for (int offset = -2; offset <= 2; ++offset) {
                    const QDateTime due = utcMidnight(d.date.addDays(offset));
                    const qint64 days = daysUntilDate(due, clock);
                    const QString words = whenTextForDays(days);
                    const DueColour expected = days < 0 ? DueColour::red : days <= 1 ? DueColour::orange : DueColour::none;
                    if (dueColour(due, 1, clock) != expected || days != offset)
                        QFAIL(qPrintable(QStringLiteral("%1 local, due %2: \"%3\" drawn %4")
                                             .arg(local.toString(Qt::ISODate), due.date().toString(Qt::ISODate), words)
                                             .arg(int(dueColour(due, 1, clock)))));
                }
            }
        }
    }

    // The moments a person would notice: late evening behind UTC, morning ahead of it.
    void wordsAndColourAtTheseMoments_data()
    {
        QTest::addColumn<QDateTime>("localNow");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("words");
        QTest::addColumn<DueColour>("colour");
        for (const Moment &m : moments_)
            QTest::newRow(m.name) << QDateTime(m.date, m.time) << m.due << QString::fromLatin1(m.words) << m.colour;
    }

    void wordsAndColourAtTheseMoments()
    {
        QFETCH(QDateTime, localNow);
        QFETCH(QDate, due);
        QFETCH(QString, words);
        QFETCH(DueColour, colour);
        const FixedClock clock(localNow);
        QCOMPARE(whenTextForDays(daysUntilDate(utcMidnight(due), clock)), words);
        QCOMPARE(dueColour(due, 7, clock), colour);
    }

private:
    int utcOffsetInJanuary_;
    std::vector<ZoneDay> days_;
    std::vector<Moment> moments_;
};

} // namespace peld::test
