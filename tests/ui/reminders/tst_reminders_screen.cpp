#include "frame/format/due_colour.h"
#include "ui/common/app_bar.h"
#include "ui/common/due_shade.h"
#include "ui/common/theme.h"
#include "ui/reminders/reminder_list_model.h"
#include "ui/reminders/reminders_screen.h"
#include "support/repository_fixture.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

Q_DECLARE_METATYPE(peld::DueColour)

namespace {

// The fixture's clock stands on 14 March 2026 (UTC and local).
QDateTime daysAhead(int days) { return utcMidnight(QDate(2026, 3, 14).addDays(days)); }

struct Row {
    QString title, subtitle, date;
    DueColour colour;
};

QList<Row> rowsOf(const ReminderListModel &model)
{
    QList<Row> rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i);
        rows.append({at.data().toString(), at.data(ReminderListModel::subtitleRole).toString(),
                     at.data(ReminderListModel::dateRole).toString(),
                     DueColour(at.data(ReminderListModel::dueColourRole).toInt())});
    }
    return rows;
}

} // namespace

class TestRemindersScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressThenEmptyText();
    void listsOwnedDueDatesInOrderAndFollowsChanges();
    void logOutLocks();
    void enteredTheListIsOnItsFirstRowInWords();
    void dueShadesAreReadable_data();
    void dueShadesAreReadable();
};

void TestRemindersScreen::progressThenEmptyText()
{
    RepositoryFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    VehicleDraft noDates = vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3"));
    noDates.serviceDueMileage = 40000; // a mileage alone is no due date
    await(f.repo.saveVehicle(noDates, std::nullopt));

    RemindersScreen screen(f.repo, {}, f.clock);
    screen.resize(600, 500);
    screen.show();
    QCOMPARE(screen.appBar()->title(), QStringLiteral("Reminders"));
    QVERIFY(screen.currentPage() != screen.list());
    QVERIFY(screen.currentPage() != screen.message());
    QTRY_COMPARE(screen.currentPage(), static_cast<QWidget *>(screen.message()));
    QCOMPARE(screen.message()->text(), QStringLiteral("No due dates set."));
}

void TestRemindersScreen::listsOwnedDueDatesInOrderAndFollowsChanges()
{
    RepositoryFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    VehicleDraft audi = vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3"));
    audi.motDue = daysAhead(45);
    audi.taxDue = daysAhead(-1);
    await(f.repo.saveVehicle(audi, std::nullopt));
    VehicleDraft ford = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Fiesta"));
    ford.motDue = daysAhead(45);
    ford.serviceDue = daysAhead(12);
    const QString fordId = await(f.repo.saveVehicle(ford, std::nullopt));
    VehicleDraft sold = vehicleDraft(QStringLiteral("Seat"), QStringLiteral("Ibiza"));
    sold.motDue = daysAhead(3);
    sold.owned = false;
    await(f.repo.saveVehicle(sold, std::nullopt));

    RemindersScreen screen(f.repo, {}, f.clock);
    screen.resize(1400, 700);
    screen.show();
    QTRY_COMPARE(screen.currentPage(), static_cast<QWidget *>(screen.list()));
    QList<Row> rows = rowsOf(*screen.model());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].title, QStringLiteral("Tax"));
    QCOMPARE(rows[0].subtitle, QStringLiteral("Audi A3  -  overdue by 1 day"));
    QCOMPARE(rows[0].date, QStringLiteral("13 Mar 2026"));
    QCOMPARE(rows[0].colour, DueColour::red);
    QCOMPARE(rows[1].title, QStringLiteral("Service"));
    QCOMPARE(rows[1].subtitle, QStringLiteral("Ford Fiesta  -  due in 12 days"));
    QCOMPARE(rows[1].colour, DueColour::orange);
    // The same MOT date: the vehicle list's order (make, then model).
    QCOMPARE(rows[2].subtitle, QStringLiteral("Audi A3  -  due in 45 days"));
    QCOMPARE(rows[2].colour, DueColour::none);
    QCOMPARE(rows[3].subtitle, QStringLiteral("Ford Fiesta  -  due in 45 days"));
    QCOMPARE(rows[3].date, QStringLiteral("28 Apr 2026"));

    // A change anywhere shows at once.
    ford.serviceDue.reset();
    await(f.repo.saveVehicle(ford, fordId));
    QTRY_COMPARE(screen.model()->rowCount(), 3);
    QCOMPARE(rowsOf(*screen.model())[1].title, QStringLiteral("MOT"));
}

void TestRemindersScreen::enteredTheListIsOnItsFirstRowInWords()
{
    RepositoryFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    VehicleDraft audi = vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3"));
    audi.taxDue = daysAhead(-30);
    audi.motDue = daysAhead(12);
    audi.serviceDue = daysAhead(100);
    await(f.repo.saveVehicle(audi, std::nullopt));

    QWidget window;
    auto *before = new QToolButton(&window);
    auto *screen = new RemindersScreen(f.repo, {}, f.clock, nullptr, &window);
    screen->move(0, 40);
    screen->resize(600, 500);
    window.resize(600, 540);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(screen->currentPage(), static_cast<QWidget *>(screen->list()));
    before->setFocus(Qt::TabFocusReason);
    screen->list()->setFocus(Qt::TabFocusReason);
    // On the most urgent row at once, so the first Down goes to the second.
    QCOMPARE(screen->list()->currentIndex().row(), 0);
    const auto words = [&](int row) {
        return screen->model()->index(row).data(Qt::AccessibleTextRole).toString();
    };
    QCOMPARE(words(0), QStringLiteral("Tax, Audi A3, overdue by 30 days, 12 Feb 2026"));
    QCOMPARE(words(1), QStringLiteral("MOT, Audi A3, due in 12 days, due soon, 26 Mar 2026"));
    QCOMPARE(words(2), QStringLiteral("Service, Audi A3, due in 100 days, 22 Jun 2026"));
    QTest::keyClick(screen->list(), Qt::Key_Down);
    QCOMPARE(screen->list()->currentIndex().row(), 1);
}

void TestRemindersScreen::logOutLocks()
{
    RepositoryFixture f;
    int locks = 0;
    RemindersScreen screen(f.repo, [&locks] { ++locks; }, f.clock);
    QList<QToolButton *> buttons = screen.appBar()->findChildren<QToolButton *>();
    QToolButton *logOut = nullptr;
    for (QToolButton *b : buttons) {
        if (b->toolTip() == QLatin1String("Log out"))
            logOut = b;
    }
    QVERIFY(logOut);
    logOut->click();
    QCOMPARE(locks, 1);
}

void TestRemindersScreen::dueShadesAreReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<DueColour>("colour");
    for (bool dark : {false, true}) {
        for (DueColour colour : {DueColour::orange, DueColour::red})
            QTest::addRow("%s %s", dark ? "dark" : "light", colour == DueColour::red ? "red" : "orange")
                << dark << colour;
    }
}

void TestRemindersScreen::dueShadesAreReadable()
{
    QFETCH(bool, dark);
    QFETCH(DueColour, colour);
    const Theme theme = dark ? buildDarkTheme() : buildAppTheme();
    const std::optional<QColor> shade = dueShade(colour, theme);
    QVERIFY(shade);
    QVERIFY2(contrastRatio(*shade, theme.screenBackground) >= 4.5, qPrintable(shade->name()));
    // The same shade on cards (the breakdown cover's renewal date) reads there too.
    QVERIFY2(contrastRatio(*shade, theme.cardBackground) >= 4.5, qPrintable(shade->name()));
    QVERIFY(!dueShade(DueColour::none, theme));
}

QTEST_MAIN(TestRemindersScreen)
#include "tst_reminders_screen.moc"
