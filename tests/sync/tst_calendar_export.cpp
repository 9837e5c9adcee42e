/*
 * Tests the iCalendar export, which turns each owned vehicle's due dates from today on into
 * all-day events with two reminders, plus the helpers that fold long lines and escape text. Most
 * tests build a calendar through exportOf, using the fixture's fixed today and now and the
 * calendar.test domain, then look for whole CRLF-separated lines in the result. The full export is
 * compared byte for byte with a stored file and parsed back by a Python icalendar reader through
 * readBack, which needs python3 and writes into dir_. Other tests pin down 75-octet folding, the
 * order of escaping, stable UIDs across exports, the replacement of ids that are not UUIDs, the
 * empty calendar and the clock overload.
 */
#include "sync/calendar_export.h"
#include "sync/export_run.h"

#include "export_fixture.h"
#include "support/export_reader.h"
#include "support/fixed_clock.h"
#include "support/test_files.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// The domain every UID ends with (after the @) in calendars built through exportOf.
const QString domain = QStringLiteral("calendar.test");

// Defaults to the fixture's today and stamp time, so a test changes only the argument it is about,
// such as one day later or five hours later.
CalendarExport exportOf(const std::vector<Vehicle> &vehicles, QDate today = exportToday(),
                        const QDateTime &now = exportNow())
{
    return buildIcs(vehicles, today, now, domain);
}

// Splits only on CR LF, so each folded continuation (starting with a space) is its own entry and
// never matches; callers unfold first when a wanted line may be long. Order and duplicates are
// kept.
QStringList linesStarting(const QString &text, const QString &start)
{
    QStringList found;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(start))
            found << line;
    return found;
}

// Drops order and duplicates, so a check can assert that every DTSTAMP line has one value without
// counting events.
QSet<QString> lineSet(const QString &text, const QString &start)
{
    const QStringList lines = linesStarting(text, start);
    return QSet<QString>(lines.begin(), lines.end());
}

// Reverses folding by removing each CR LF followed by a single space.
QString unfold(QString text) { return text.replace(QStringLiteral("\r\n "), QString()); }

} // namespace

class TestCalendarExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void goldenCalendarReadsBack();
    void foldingAt75Octets_data();
    void foldingAt75Octets();
    void escapingInOrder_data();
    void escapingInOrder();
    void onlyOwnedVehiclesFromTodayOn();
    void allDayEventsEndTheNextDay();
    void identifiersStayTheSameBetweenExports();
    void idsThatAreNotUuidsStayOutOfIdentifiers_data();
    void idsThatAreNotUuidsStayOutOfIdentifiers();
    void nothingDueGivesAnEmptyCalendar();
    void theClockGivesTodayAndTheStamp();

private:
    // Holds the .ics files handed to the Python reader; the directory goes away with the test
    // object.
    QTemporaryDir dir_;
};

void TestCalendarExport::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A failure in initTestCase stops every test from running, so a missing python3 is reported
    // once here rather than in each read-back.
    QVERIFY2(!systemPython().isEmpty(), "python3 is needed to read the calendar back");
}

// The calendar as saved matches the reviewed copy byte for byte; the icalendar package
// reads every event back with its texts unescaped and unfolded.
void TestCalendarExport::goldenCalendarReadsBack()
{
    const CalendarExport calendar = exportOf(exportVehicles());
    const QByteArray bytes = exportBytes(calendar.text, false);
    // With PELD_UPDATE_GOLDEN set, the stored file is first overwritten with this output, so the
    // comparison below passes and only the read-back checks still test anything.
    if (qEnvironmentVariableIsSet("PELD_UPDATE_GOLDEN"))
        writeFile(goldenPath(QStringLiteral("due-dates.ics")), bytes);
    QCOMPARE(bytes, readFile(goldenPath(QStringLiteral("due-dates.ics"))));

    const QString path = dir_.filePath(QStringLiteral("due-dates.ics"));
    writeExportFile(path, bytes);
    QString problem;
    const QJsonObject read = readBack(QStringLiteral("ics"), path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(read["version"].toString(), QStringLiteral("2.0"));
    QCOMPARE(read["prodid"].toString(), QStringLiteral("-//Orvelle//PELD//EN"));
    QCOMPARE(read["calscale"].toString(), QStringLiteral("GREGORIAN"));
    QCOMPARE(read["method"].toString(), QStringLiteral("PUBLISH"));
    QCOMPARE(read["name"].toString(), QStringLiteral("PELD due dates"));
    // Six header lines, 19 lines per event and END:VCALENDAR; for the five events below that is 6
    // + 95 + 1 = 102.
    QCOMPARE(read["lines"].toInt(), 6 + 19 * calendar.eventCount + 1);

    struct Expected {
        QString uidVehicle;
        QString kind;
        QString start;
        QString end;
        QString summary;
    };
    const QString skodaSummaryName =
        QStringLiteral("Škoda Octavia vRS Estate — Ünïcødé Edition with a long name 🚗 (SK0 DA1)");
    // Events appear in date order, whatever the order of the vehicles. An empty uidVehicle leaves
    // that UID checked only for its prefix and suffix. The rogue summary holds ';', ',' and a
    // backslash, which the reader must return unescaped.
    const QList<Expected> expected = {
        {rogueId, "mot", "2026-03-14", "2026-03-15", "MOT due - =Cmd Rogue; 2.0, \\Turbo (No reg.)"},
        {fordId, "mot", "2026-04-01", "2026-04-02", "MOT due - Ford Focus, ST (AB12 CDE)"},
        {fordId, "insurance-renewal", "2026-06-15", "2026-06-16",
         "Insurance renewal due - Ford Focus, ST (AB12 CDE)"},
        {QString(), "service", "2026-09-30", "2026-10-01", "Service due - " + skodaSummaryName},
        {fordId, "tax", "2026-12-31", "2027-01-01", "Tax due - Ford Focus, ST (AB12 CDE)"},
    };
    const QJsonArray events = read["events"].toArray();
    QCOMPARE(calendar.eventCount, int(expected.size()));
    QCOMPARE(events.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject event = events[i].toObject();
        const Expected &e = expected[i];
        const QString uid = event["uid"].toString();
        QVERIFY2(uid.startsWith(QLatin1String("peld-")) && uid.endsWith("-" + e.kind + "@" + domain), qPrintable(uid));
        if (!e.uidVehicle.isEmpty())
            QCOMPARE(uid, QStringLiteral("peld-%1-%2@%3").arg(e.uidVehicle, e.kind, domain));
        // Every event carries the same DTSTAMP, taken from the export's now, in UTC.
        QCOMPARE(event["dtstamp"].toString(), QStringLiteral("20260314T093005Z"));
        QCOMPARE(event["start"].toString(), e.start);
        QCOMPARE(event["end"].toString(), e.end);
        QCOMPARE(event["summary"].toString(), e.summary);
        QCOMPARE(event["description"].toString(), QStringLiteral("Added from PELD (Peldarium)."));
        QCOMPARE(event["transp"].toString(), QStringLiteral("TRANSPARENT"));
        const QJsonArray alarms = event["alarms"].toArray();
        QCOMPARE(alarms.size(), 2);
        // The first reminder fires 14 days before the day and the second 1 day before; both repeat
        // the summary.
        QCOMPARE(alarms[0].toObject()["trigger_days"].toInt(), -14);
        QCOMPARE(alarms[1].toObject()["trigger_days"].toInt(), -1);
        for (const QJsonValue &alarm : alarms) {
            QCOMPARE(alarm.toObject()["action"].toString(), QStringLiteral("DISPLAY"));
            QCOMPARE(alarm.toObject()["description"].toString(), e.summary);
        }
    }
}

void TestCalendarExport::foldingAt75Octets_data()
{
    QTest::addColumn<QString>("line");
    // Worked rows: 76 ASCII gives 75 and then a space plus one character, 2; 160 octets of é give
    // 74 (37 é, since a 38th would need octets 75 and 76), then 1 + 74 = 75, then 1 + 12 = 13.
    QTest::addColumn<QList<int>>("octets"); // of each output line, the leading space included
    const QString a74(74, QLatin1Char('a'));
    QTest::newRow("75 ASCII stays") << QString(75, QLatin1Char('a')) << QList<int>{75};
    QTest::newRow("76 ASCII") << QString(76, QLatin1Char('a')) << QList<int>{75, 2};
    QTest::newRow("88 ASCII") << QString(88, QLatin1Char('a')) << QList<int>{75, 14};
    QTest::newRow("two octets fit exactly") << QString(73, QLatin1Char('a')) + "é" << QList<int>{75};
    // 74 + 2 would make 76, so é moves whole to the continuation: 74, then space + é + b = 4.
    QTest::newRow("two octets across 75") << a74 + "éb" << QList<int>{74, 4};
    QTest::newRow("three octets across 75") << QString(73, QLatin1Char('a')) + "€" << QList<int>{73, 4};
    // The car emoji is a surrogate pair of 4 octets; 72 + 4 > 75, so the break falls before it and
    // the pair is never split.
    QTest::newRow("surrogate pair across 75") << QString(72, QLatin1Char('a')) + "🚗" << QList<int>{72, 5};
    QString long2;
    for (int i = 0; i < 80; ++i)
        long2 += QStringLiteral("é");
    QTest::newRow("160 octets of é") << long2 << QList<int>{74, 75, 13};
}

void TestCalendarExport::foldingAt75Octets()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, octets);
    const QString folded = icsFold(line);
    QList<int> lengths;
    const QStringList parts = folded.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QVERIFY(parts[i].startsWith(QLatin1Char(' ')));
        // Each part is whole UTF-8 on its own: no character was cut.
        QVERIFY(!parts[i].contains(QChar::ReplacementCharacter));
        // A line that ended in a lone high surrogate would mean the break fell inside a surrogate
        // pair.
        QVERIFY(parts[i].isEmpty() || !parts[i].back().isHighSurrogate());
        lengths << int(parts[i].toUtf8().size());
    }
    QCOMPARE(lengths, octets);
    // Unfolding must give back the input exactly, so folding only inserts CR LF and a space.
    QCOMPARE(unfold(folded), line);
}

void TestCalendarExport::escapingInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "MOT due - Ford Focus" << "MOT due - Ford Focus";
    // Backslashes are escaped before ';' and ','. In the other order, the backslash added before
    // ';' would be doubled again, and \; would become four backslashes and ';' instead of three
    // and ';'.
    QTest::newRow("backslash") << "a\\b" << "a\\\\b";
    QTest::newRow("semicolon and comma") << "a;b,c" << "a\\;b\\,c";
    QTest::newRow("backslash before semicolon") << "\\;" << "\\\\\\;";
    // CR LF together counts as one break and becomes a single \n; a CR or LF on its own each
    // becomes \n.
    QTest::newRow("CR LF is one break") << "a\r\nb" << "a\\nb";
    QTest::newRow("lone LF and CR") << "a\nb\rc" << "a\\nb\\nc";
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a\\n\\nb";
}

void TestCalendarExport::escapingInOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(icsEscape(text), escaped);
}

void TestCalendarExport::onlyOwnedVehiclesFromTodayOn()
{
    const CalendarExport calendar = exportOf(exportVehicles());
    // Unfolded so that a UID or name split over a fold is still found whole.
    const QString text = unfold(calendar.text);
    // Due today is in, due yesterday is not; the vehicle no longer owned gives nothing.
    QVERIFY(text.contains(QStringLiteral("UID:peld-%1-mot@").arg(rogueId)));
    QVERIFY(!text.contains(QStringLiteral("UID:peld-%1-tax@").arg(rogueId)));
    // The vehicle no longer owned appears neither by id nor by model name.
    QVERIFY(!text.contains(vauxhallId));
    QVERIFY(!text.contains(QLatin1String("Corsa")));
    QCOMPARE(linesStarting(text, QStringLiteral("BEGIN:VEVENT")).size(), calendar.eventCount);

    // A day later the MOT due "today" has passed.
    QCOMPARE(exportOf(exportVehicles(), exportToday().addDays(1)).eventCount, calendar.eventCount - 1);
}

void TestCalendarExport::allDayEventsEndTheNextDay()
{
    Vehicle vehicle = costVehicle(fordId, QStringLiteral("Ford"), QStringLiteral("Focus"));
    vehicle.motDue = day(2026, 3, 1);
    vehicle.taxDue = day(2026, 12, 31);
    vehicle.serviceDue = day(2028, 2, 28);
    // Today equals the MOT date, so that event is the first one kept.
    const CalendarExport calendar = exportOf({vehicle}, QDate(2026, 3, 1));
    QCOMPARE(linesStarting(calendar.text, QStringLiteral("DTSTART")),
             (QStringList{"DTSTART;VALUE=DATE:20260301", "DTSTART;VALUE=DATE:20261231", "DTSTART;VALUE=DATE:20280228"}));
    // DTEND is the day after DTSTART: 31 December rolls into the next year, and 2028 is a leap
    // year, so 28 February ends on 29 February.
    QCOMPARE(linesStarting(calendar.text, QStringLiteral("DTEND")),
             (QStringList{"DTEND;VALUE=DATE:20260302", "DTEND;VALUE=DATE:20270101", "DTEND;VALUE=DATE:20280229"}));
}

void TestCalendarExport::identifiersStayTheSameBetweenExports()
{
    const CalendarExport first = exportOf(exportVehicles());
    // Five hours and seven seconds after 09:30:05 UTC gives the 14:30:12 stamp checked below.
    const CalendarExport later = exportOf(exportVehicles(), exportToday(), exportNow().addSecs(3600 * 5 + 7));
    QCOMPARE(linesStarting(later.text, QStringLiteral("UID:")), linesStarting(first.text, QStringLiteral("UID:")));
    QCOMPARE(lineSet(later.text, QStringLiteral("DTSTAMP:")), QSet<QString>{QStringLiteral("DTSTAMP:20260314T143012Z")});
    QString withoutStamps = first.text;
    withoutStamps.replace(QStringLiteral("DTSTAMP:20260314T093005Z"), QStringLiteral("DTSTAMP:20260314T143012Z"));
    // Apart from DTSTAMP the two texts are identical, so the stamp is the only part that depends
    // on the time of export.
    QCOMPARE(later.text, withoutStamps);

    // A changed date moves the same event; a changed name keeps it too.
    std::vector<Vehicle> moved = exportVehicles();
    moved[1].motDue = day(2026, 5, 2);
    moved[1].model = QStringLiteral("Fiesta");
    // The UID depends on the vehicle id and the kind of date only; a new date or model keeps the
    // same UID set, so calendar apps update the event instead of adding one.
    QCOMPARE(lineSet(exportOf(moved).text, QStringLiteral("UID:")), lineSet(first.text, QStringLiteral("UID:")));
}

void TestCalendarExport::idsThatAreNotUuidsStayOutOfIdentifiers_data()
{
    QTest::addColumn<QString>("id");
    // An id carrying CR LF and a whole extra event, which must not reach the output as its own
    // lines.
    QTest::newRow("line breaks") << "x\r\nBEGIN:VEVENT\r\nSUMMARY:Injected";
    QTest::newRow("colon and at") << "a:b@evil.example";
    QTest::newRow("sample id") << "sample-skoda";
    QTest::newRow("almost a UUID") << "0b8c7f0e-5d0c-4b7e-9b7a-1f2e3d4c5b6g";
}

// An id that came from a sync file goes into no identifier as it is; the stand-in is a
// UUID of its own, the same on every export and different for every id.
void TestCalendarExport::idsThatAreNotUuidsStayOutOfIdentifiers()
{
    QFETCH(QString, id);
    Vehicle odd = costVehicle(id, QStringLiteral("Odd"), QStringLiteral("One"));
    odd.motDue = day(2026, 4, 1);
    Vehicle plain = costVehicle(fordId, QStringLiteral("Plain"), QStringLiteral("One"));
    plain.motDue = day(2026, 4, 1);
    const CalendarExport calendar = exportOf({odd, plain});
    QCOMPARE(calendar.eventCount, 2);
    QVERIFY(!calendar.text.contains(id));
    QVERIFY(!calendar.text.contains(QLatin1String("Injected")));
    const QStringList uids = linesStarting(calendar.text, QStringLiteral("UID:"));
    QCOMPARE(uids.size(), 2);
    // The replacement UID has the lower-case 8-4-4-4-12 hex shape, followed by the kind and the
    // domain.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("UID:peld-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}-mot@calendar\\.test")));
    QVERIFY2(shape.match(uids[0]).hasMatch(), qPrintable(uids[0]));
    // Both vehicles fall on the same day, and their UIDs come out in vehicle order; a real UUID id
    // is used as it is.
    QCOMPARE(uids[1], QStringLiteral("UID:peld-%1-mot@calendar.test").arg(fordId));
    // Exported alone, the same odd id gives the same replacement, so UIDs stay stable between
    // exports.
    QCOMPARE(linesStarting(exportOf({odd}).text, QStringLiteral("UID:")), QStringList{uids[0]});
    Vehicle other = odd;
    other.id = id + QLatin1Char('2');
    // An id differing by one character gets a different replacement, so two vehicles cannot share
    // a UID.
    QVERIFY(linesStarting(exportOf({other}).text, QStringLiteral("UID:")) != QStringList{uids[0]});

    const QString path = dir_.filePath(QStringLiteral("odd.ics"));
    writeExportFile(path, exportBytes(calendar.text, false));
    QString problem;
    const QJsonObject read = readBack(QStringLiteral("ics"), path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The reader finds exactly two events, so nothing in the id opened another one.
    QCOMPARE(read["events"].toArray().size(), 2);
}

void TestCalendarExport::nothingDueGivesAnEmptyCalendar()
{
    Vehicle past = costVehicle(fordId, QStringLiteral("Ford"), QStringLiteral("Focus"));
    // The day before the fixture's today; a mileage figure on its own gives no event.
    past.motDue = day(2026, 3, 13);
    past.serviceDueMileage = 90000;
    for (const std::vector<Vehicle> &vehicles : {std::vector<Vehicle>{}, std::vector<Vehicle>{past}}) {
        const CalendarExport calendar = exportOf(vehicles);
        QCOMPARE(calendar.eventCount, 0);
        // The empty calendar is only the header lines and END:VCALENDAR, with no events.
        QCOMPARE(calendar.text, QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvelle//PELD//EN\r\n"
                                               "CALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\nX-WR-CALNAME:PELD due dates\r\n"
                                               "END:VCALENDAR\r\n"));
    }
}

void TestCalendarExport::theClockGivesTodayAndTheStamp()
{
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 30), Qt::UTC));
    // The owner's local date is already the 15th while UTC is still the 14th.
    clock.setLocalToday(QDate(2026, 3, 15)); // the owner is east of Greenwich
    const CalendarExport calendar = buildIcs(exportVehicles(), clock);
    // The owner's local today decides which dates are kept, as if exportOf had been given the
    // 15th.
    QCOMPARE(calendar.eventCount, exportOf(exportVehicles(), QDate(2026, 3, 15)).eventCount);
    // DTSTAMP comes from the clock's UTC time, not from the local date.
    QCOMPARE(linesStarting(calendar.text, QStringLiteral("DTSTAMP:")).value(0), QStringLiteral("DTSTAMP:20260314T233000Z"));
    // This overload uses its own built-in UID domain rather than calendar.test.
    QVERIFY(calendar.text.contains(QStringLiteral("@peld.orvelle.co.uk\r\n")));
}

QTEST_GUILESS_MAIN(TestCalendarExport)
#include "tst_calendar_export.moc"
