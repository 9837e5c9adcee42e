/*
 * Tests a service that gathers vehicle due dates falling within their lead times into one desktop
 * notification, then writes a settings mark for each reminder shown so that the same reminder is
 * not shown twice on one local day. The Fixture joins a real repository and settings file with a
 * fake notifier, a fixed clock and delays that finish only when told. Each test adds vehicles,
 * creates the service, starts it and awaits checks. In these tests a stopped service behaves as
 * locked: checks run but show nothing.
 */
#include "core/settings_store.h"
#include "reminders/desktop_notification_service.h"
#include "frame/preferences/lead_times.h"
#include "support/await.h"
#include "support/fake_desktop_notifier.h"
#include "support/manual_delay.h"
#include "support/repository_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// Everything the service works with, real where it can be: the repository over a
// database file and the settings file in a temporary folder, a clock standing on
// 14 March 2026, timers that tick when the test says so.
struct Fixture {
    RepositoryFixture records;
    // The settings file sits in the repository fixture's temporary folder, next to the database.
    SettingsStore settings{records.dir.filePath(QStringLiteral("settings.json"))};
    // Declared after settings because it takes its address, and members are built in declaration
    // order.
    LeadTimes leadTimes{&settings};
    FakeDesktopNotifier notifier;
    ManualDelay delay;
    // Stays null until create(), so every test must call create() before it touches the service.
    std::unique_ptr<DesktopNotificationService> service;

    // addVehicle counts from a literal 14 March, so the clock must start on the same day for the
    // day counts to agree.
    Fixture() { records.clock.setLocalToday(QDate(2026, 3, 14)); }

    void create()
    {
        // Returns a service even when the notifier's set-up fails; failedSetUpShowsNothing relies
        // on this.
        service = await(DesktopNotificationService::create({.repository = records.repo,
                                                              .settings = settings,
                                                              .notifier = notifier,
                                                              .leadTimes = leadTimes,
                                                              .clock = records.clock,
                                                              .delay = delay}));
    }

    // A vehicle with its MOT `days` days from the fixture's today.
    QString addVehicle(const QString &make, const QString &model, std::initializer_list<int> daysAhead)
    {
        VehicleDraft draft = vehicleDraft(make, model);
        // Values fill the dates in this order: MOT, tax, insurance, service. For example, {-2, 0,
        // 1, 20} gives MOT overdue by 2 days, tax today, insurance tomorrow and service on 3
        // April.
        std::optional<QDateTime> *dates[] = {&draft.motDue, &draft.taxDue, &draft.insuranceDue, &draft.serviceDue};
        int i = 0;
        for (int days : daysAhead)
            *dates[i++] = utcMidnight(QDate(2026, 3, 14).addDays(days));
        // A null id saves a new vehicle; the returned id later appears in the mark keys.
        return await(records.repo.saveVehicle(draft, std::nullopt));
    }

    void check() { await(service->checkNow()); }

    QStringList marks() const
    {
        // Marks are settings keys starting "notified:", paired with their stored day ("?" if
        // unreadable). They are sorted so that list comparisons do not depend on key order.
        QStringList found;
        for (const QString &key : settings.keys()) {
            if (key.startsWith(QLatin1String("notified:")))
                found.append(key + QLatin1Char('=') + settings.text(key).value_or(QStringLiteral("?")));
        }
        found.sort();
        return found;
    }
};

} // namespace

class TestNotificationService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void combinesDueRemindersInOneNotification_data();
    void combinesDueRemindersInOneNotification();
    void recordTextKeepsToItsPlaceInALine_data();
    void recordTextKeepsToItsPlaceInALine();
    void notifiesOncePerLocalDay();
    void leadTimeDecides_data();
    void leadTimeDecides();
    void failedShowWritesNoMarks();
    void failedSetUpShowsNothing();
    void sendTestShowsTheTestNotification();
    void switchAndLockDecideWhetherChecksShow();
    void overlappingChecksShowOnce();
    void lockDuringACheckShowsNothing();
    void checksEveryThreeHoursWhileStarted();
    void leadTimeChangeAnnouncesAndChecks();
};

void TestNotificationService::combinesDueRemindersInOneNotification_data()
{
    QTest::addColumn<int>("vehiclesWithFourDates");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");

    // The Seat at 45 days is outside the default 30-day lead, so only the Audi's MOT counts.
    QTest::newRow("one") << 0 << "1 vehicle reminder" << QStringList{"Audi A3: MOT due in 5 days"};
    // The Ford's four dates plus the Audi make five. Lines are ordered by days (-2, 0, 1, 5), and
    // the fifth, the Ford service at 20 days, is folded into "...and 1 more".
    QTest::newRow("five") << 1 << "5 vehicle reminders"
                          << QStringList{"Ford Fiesta: MOT overdue by 2 days", "Ford Fiesta: Tax due today",
                                         "Ford Fiesta: Insurance renewal due tomorrow", "Audi A3: MOT due in 5 days",
                                         "...and 1 more"};
}

void TestNotificationService::combinesDueRemindersInOneNotification()
{
    QFETCH(int, vehiclesWithFourDates);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);

    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {5});
    if (vehiclesWithFourDates)
        f.addVehicle(QStringLiteral("Ford"), QStringLiteral("Fiesta"), {-2, 0, 1, 20});
    f.addVehicle(QStringLiteral("Seat"), QStringLiteral("Ibiza"), {45}); // beyond the 30 days
    f.create();
    f.service->start();

    // QTRY is needed because the check started by start() runs on a later turn of the event loop.
    QTRY_COMPARE(f.notifier.shown.size(), 1);
    // Waits for the check to finish so that the marks written after showing are in place.
    QTRY_VERIFY(!f.service->isChecking());
    QCOMPARE(f.notifier.shown.first().first, title);
    QCOMPARE(f.notifier.shown.first().second, lines.join(QLatin1Char('\n')));
    // Every reminder shown is marked, also the one behind "...and 1 more".
    QCOMPARE(f.marks().size(), vehiclesWithFourDates ? 5 : 1);
    // Every mark holds the clock's local day on which it was shown.
    for (const QString &mark : f.marks())
        QVERIFY2(mark.endsWith(QLatin1String("=2026-03-14")), qPrintable(mark));
}

void TestNotificationService::recordTextKeepsToItsPlaceInALine_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("line");
    // A line break in the make becomes a space.
    QTest::newRow("several lines") << "Transit\nCustom" << "Transit Custom A3: MOT due in 5 days";
    // Isolated, so that an override left open or a right-to-left name turns only itself.
    QTest::newRow("override left open") << "\u202EFord" << "\u2068\u202EFord\u2069 A3: MOT due in 5 days";
    // Hebrew letters are wrapped in first-strong isolate and pop-isolate marks, while the plain
    // Latin makes here are left unwrapped.
    QTest::newRow("Hebrew") << "טויוטה" << "\u2068טויוטה\u2069 A3: MOT due in 5 days";
}

void TestNotificationService::recordTextKeepsToItsPlaceInALine()
{
    QFETCH(QString, make);
    QFETCH(QString, line);
    Fixture f;
    f.addVehicle(make, QStringLiteral("A3"), {5});
    f.create();
    f.service->start();
    QTRY_COMPARE(f.notifier.shown.size(), 1);
    QCOMPARE(f.notifier.shown.first().second, line);
}

void TestNotificationService::notifiesOncePerLocalDay()
{
    Fixture f;
    const QString id = f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3});
    f.create();
    f.service->start();
    f.check();
    QCOMPARE(f.notifier.shown.size(), 1);
    // The key holds vehicle id, kind and due date as UTC text; 14 + 3 days gives 17 March. The
    // value is the day it was shown.
    QCOMPARE(f.marks(), QStringList{QStringLiteral("notified:%1|MOT|2026-03-17T00:00:00.000Z=2026-03-14").arg(id)});

    // The mark for today already exists, so nothing new is shown.
    f.check();
    QCOMPARE(f.notifier.shown.size(), 1);

    // After local midnight the reminder, still due, is shown again.
    f.records.clock.setLocalToday(QDate(2026, 3, 15));
    // The mark's day is 14 March, not today, so the reminder shows again with 3 days now counted
    // as 2.
    f.check();
    QCOMPARE(f.notifier.shown.size(), 2);
    QCOMPARE(f.notifier.shown.last().second, QStringLiteral("Audi A3: MOT due in 2 days"));

    // A new due date is a new reminder: shown on the same day as the old one.
    VehicleDraft moved = vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3"));
    moved.motDue = utcMidnight(QDate(2026, 3, 20));
    // The new due date changes the key, so no existing mark matches and the reminder shows even on
    // a day one was already shown.
    await(f.records.repo.saveVehicle(moved, id));
    f.check();
    QCOMPARE(f.notifier.shown.size(), 3);
}

void TestNotificationService::leadTimeDecides_data()
{
    QTest::addColumn<int>("leadDays");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<bool>("shown");

    // The boundary case: a date exactly lead days ahead is shown, one day further is not.
    QTest::newRow("31 days, lead 30") << 30 << 31 << false;
    QTest::newRow("30 days, lead 30") << 30 << 30 << true;
    QTest::newRow("8 days, lead 7") << 7 << 8 << false;
    // Overdue dates are shown however far back they lie.
    QTest::newRow("long overdue, lead 7") << 7 << -400 << true;
}

void TestNotificationService::leadTimeDecides()
{
    QFETCH(int, leadDays);
    QFETCH(int, daysAhead);
    QFETCH(bool, shown);

    Fixture f;
    f.leadTimes.set(ReminderType::mot, leadDays);
    f.leadTimes.set(ReminderType::tax, 60); // another kind's lead time does not count
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {daysAhead});
    f.create();
    // leadFor reports the value set in the settings before create().
    QCOMPARE(f.service->leadFor(ReminderType::mot), leadDays);
    f.service->start();
    f.check();
    QCOMPARE(f.notifier.shown.size(), shown ? 1 : 0);
    QCOMPARE(f.marks().size(), shown ? 1 : 0);
}

void TestNotificationService::failedShowWritesNoMarks()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3, 4});
    f.create();
    f.service->start();
    // Makes the fake notifier fail every show until the error is cleared.
    f.notifier.showError = QStringLiteral("the server said no");
    f.check();
    // With no marks written, the next check is free to show the reminders again.
    QCOMPARE(f.marks(), QStringList());

    // The next check tries again.
    f.notifier.showError.clear();
    f.check();
    QCOMPARE(f.notifier.shown.size(), 1);
    // One notification carries both the MOT at 3 days and the tax at 4, and each gets its own
    // mark.
    QCOMPARE(f.marks().size(), 2);
}

void TestNotificationService::failedSetUpShowsNothing()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3});
    f.notifier.setUpError = QStringLiteral("no notification server");
    f.create();
    // The application name is passed to set-up even when set-up fails.
    QCOMPARE(f.notifier.appNames, QStringList{QStringLiteral("PELD")});
    QVERIFY(!f.service->available());
    // A service that failed set-up reports false without trying to show.
    QCOMPARE(await(f.service->sendTest()), false);
    f.service->start();
    f.check();
    QVERIFY(f.notifier.shown.isEmpty());
    QCOMPARE(f.marks(), QStringList());
}

void TestNotificationService::sendTestShowsTheTestNotification()
{
    Fixture f;
    f.create();
    QVERIFY(f.service->available());
    // The test notification needs no reminders and reports whether the notifier accepted it.
    QCOMPARE(await(f.service->sendTest()), true);
    QCOMPARE(f.notifier.shown.size(), 1);
    QCOMPARE(f.notifier.shown.first().first, QStringLiteral("PELD"));
    QCOMPARE(f.notifier.shown.first().second, QStringLiteral("Notifications are working on this device."));

    f.notifier.showError = QStringLiteral("refused");
    // A failed show turns into false rather than an error.
    QCOMPARE(await(f.service->sendTest()), false);
}

void TestNotificationService::switchAndLockDecideWhetherChecksShow()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3});
    f.create();
    QVERIFY(f.service->enabled()); // nothing stored means on
    QSignalSpy changed(f.service.get(), &NotificationService::changed);

    // Locked: switching on stores and announces, but shows nothing.
    await(f.service->setEnabled(true));
    QTRY_VERIFY(!f.service->isChecking());
    QCOMPARE(f.settings.flag(QStringLiteral("notif_enabled")), std::optional<bool>(true));
    // A single setEnabled call emits changed exactly once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(f.notifier.shown.isEmpty());

    // Unlocked but switched off: nothing either.
    await(f.service->setEnabled(false));
    QVERIFY(!f.service->enabled());
    f.service->start();
    // Started but switched off, so the check shows nothing.
    f.check();
    QVERIFY(f.notifier.shown.isEmpty());

    // Switching on while unlocked checks at once.
    await(f.service->setEnabled(true));
    // No check() call here: turning on while started begins a check by itself.
    QTRY_COMPARE(f.notifier.shown.size(), 1);
    QTRY_VERIFY(!f.service->isChecking());

    // Locked again: a new day's check shows nothing.
    f.service->stop();
    // Even with yesterday's mark now stale, the stopped service shows nothing.
    f.records.clock.setLocalToday(QDate(2026, 3, 15));
    f.check();
    QCOMPARE(f.notifier.shown.size(), 1);
}

void TestNotificationService::overlappingChecksShowOnce()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3});
    f.create();
    f.service->start(); // its own check comes on the next turn of the event loop
    QCoro::Task<void> first = f.service->checkNow();
    QCoro::Task<void> second = f.service->checkNow();
    // The first call is still running when the second arrives, so the due reminder is shown only
    // once.
    QVERIFY(f.service->isChecking());
    await(std::move(first));
    await(std::move(second));
    QTRY_VERIFY(!f.service->isChecking());
    QCOMPARE(f.notifier.shown.size(), 1);
}

void TestNotificationService::lockDuringACheckShowsNothing()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3});
    f.create();
    f.service->start();
    QCoro::Task<void> check = f.service->checkNow(); // now waiting for the vehicles
    // Stopping while the check waits for the repository means its results are dropped, so nothing
    // is shown and nothing is marked.
    f.service->stop();
    await(std::move(check));
    QTRY_VERIFY(!f.service->isChecking());
    QVERIFY(f.notifier.shown.isEmpty());
    QCOMPARE(f.marks(), QStringList());
}

void TestNotificationService::checksEveryThreeHoursWhileStarted()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {3});
    f.create();
    f.service->start();
    f.service->start(); // a second start leaves one timer
    QTRY_COMPARE(f.notifier.shown.size(), 1);
    QTRY_VERIFY(!f.service->isChecking());
    // Each start asks for a 3-hour delay (3 × 3600 × 1000 = 10,800,000 ms), so two are recorded
    // here.
    QCOMPARE(f.delay.requested(), (QList<int>{10'800'000, 10'800'000}));

    f.records.clock.setLocalToday(QDate(2026, 3, 15));
    f.delay.finishAll(); // three hours later: the retired timer stays quiet
    QTRY_COMPARE(f.notifier.shown.size(), 2);
    QTRY_VERIFY(!f.service->isChecking());
    // After the check, exactly one new delay is pending, so the timers are not doubled.
    QTRY_COMPARE(f.delay.pendingCount(), 1);

    f.service->stop();
    f.records.clock.setLocalToday(QDate(2026, 3, 16));
    // After stop, a finished delay starts no check and schedules no new delay.
    f.delay.finishAll();
    QCoreApplication::processEvents();
    QVERIFY(!f.service->isChecking());
    QCOMPARE(f.notifier.shown.size(), 2);
    QCOMPARE(f.delay.pendingCount(), 0);
}

void TestNotificationService::leadTimeChangeAnnouncesAndChecks()
{
    Fixture f;
    f.addVehicle(QStringLiteral("Audi"), QStringLiteral("A3"), {45});
    f.create();
    f.service->start();
    f.check();
    QVERIFY(f.notifier.shown.isEmpty());

    QSignalSpy changed(f.service.get(), &NotificationService::changed);
    // A 60-day lead now covers the MOT at 45 days, so the service emits changed once and checks
    // again.
    f.leadTimes.set(ReminderType::mot, 60);
    QCOMPARE(changed.size(), 1);
    QTRY_COMPARE(f.notifier.shown.size(), 1);

    // Once disposed it no longer listens.
    QTRY_VERIFY(!f.service->isChecking());
    f.service->dispose();
    f.leadTimes.set(ReminderType::mot, 7);
    // After dispose, a lead-time change emits nothing more.
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestNotificationService)
#include "tst_notification_service.moc"
