#include "frame/preferences/app_preferences.h"
#include "ui/records/insurance_edit_screen.h"
#include "support/fake_platform.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "ui/common/app_bar.h"
#include "ui/common/list_row.h"
#include "ui/common/screen_stack.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/more_screen.h"
#include "ui/shell/navigation_cell.h"
#include "ui/shell/navigation_rail.h"
#include "ui/settings/settings_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"
#include "ui/reminders/reminders_screen.h"
#include "ui/reports/reports_screen.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace peld;

class TestAppShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void railOrBarByWidth_data();
    void railOrBarByWidth();
    void resizingAcrossKeepsTheDestination();
    void eachDestinationKeepsItsState();
    void navigationCellsSelect_data();
    void navigationCellsSelect();
    void narrowBarCutsLabelsInsteadOfWidening();
    void moreListsItsEntriesInOrder();
    void moreEntryCoversTheShellAndBackReturns();
    void moreLogOutLocks();

private:
    void open(int width);
    AppShell *shell() const { return qobject_cast<AppShell *>(stack->widget(0)); }
    MoreScreen *more() const { return qobject_cast<MoreScreen *>(shell()->screen(AppShell::more)); }

    test::RepositoryFixture records;
    test::ShellPartsFixture live{records};
    AppPreferences preferences;
    test::FakePlatform platform;
    std::unique_ptr<ScreenStack> stack;
    int locks = 0;
};

void TestAppShell::init() { locks = 0; }

void TestAppShell::cleanup() { stack.reset(); }

void TestAppShell::open(int width)
{
    stack = std::make_unique<ScreenStack>();
    stack->push(new AppShell(ShellServices(records.repo, records.clock, preferences, platform.pickers(), live.parts(),
                                           &openInsuranceForVehicle), [this] { ++locks; },
                             [](bool) -> QCoro::Task<void> { co_return; }));
    stack->resize(width, 700);
    stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack.get()));
    QCOMPARE(shell()->width(), width);
}

void TestAppShell::railOrBarByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("rail");
    QTest::newRow("320") << 320 << false;
    QTest::newRow("599") << 599 << false;
    QTest::newRow("600") << 600 << true;
    QTest::newRow("1200") << 1200 << true;
}

void TestAppShell::railOrBarByWidth()
{
    QFETCH(int, width);
    QFETCH(bool, rail);
    open(width);
    QCOMPARE(shell()->showsRail(), rail);
    QCOMPARE(shell()->rail()->isVisible(), rail);
    QCOMPARE(shell()->bottomBar()->isVisible(), !rail);
    if (rail) {
        QCOMPARE(shell()->rail()->width(), NavigationRail::railWidth);
        QCOMPARE(shell()->currentScreen()->width(), width - NavigationRail::railWidth);
    } else {
        QCOMPARE(shell()->bottomBar()->width(), width);
        QVERIFY(shell()->bottomBar()->height() >= BottomBar::contentHeight);
        QCOMPARE(shell()->currentScreen()->width(), width);
        // The bar sits below the screens.
        QVERIFY(shell()->bottomBar()->geometry().top() >= shell()->currentScreen()->geometry().bottom());
    }
}

void TestAppShell::resizingAcrossKeepsTheDestination()
{
    open(599);
    QWidget *reports = shell()->screen(AppShell::reports);
    shell()->setSelectedIndex(AppShell::reports);
    stack->resize(600, 700);
    QTRY_VERIFY(shell()->showsRail());
    QCOMPARE(shell()->selectedIndex(), int(AppShell::reports));
    QCOMPARE(shell()->currentScreen(), reports);
    QVERIFY(shell()->rail()->cells()[AppShell::reports]->isSelected());
    stack->resize(599, 700);
    QTRY_VERIFY(!shell()->showsRail());
    QCOMPARE(shell()->currentScreen(), reports);
    QVERIFY(shell()->bottomBar()->cells()[AppShell::reports]->isSelected());
    QVERIFY(!shell()->bottomBar()->cells()[AppShell::vehicles]->isSelected());
}

void TestAppShell::eachDestinationKeepsItsState()
{
    open(800);
    QCOMPARE(shell()->selectedIndex(), int(AppShell::vehicles));
    shell()->setSelectedIndex(AppShell::reports);
    QWidget *reports = shell()->currentScreen();
    auto *field = new QLineEdit;
    reports->layout()->addWidget(field);
    field->setText(QStringLiteral("half-filled"));
    shell()->setSelectedIndex(AppShell::vehicles);
    QVERIFY(!reports->isVisible());
    shell()->setSelectedIndex(AppShell::reports);
    QCOMPARE(shell()->currentScreen(), reports);
    QCOMPARE(field->text(), QStringLiteral("half-filled"));

    QVERIFY(qobject_cast<VehicleListScreen *>(shell()->screen(AppShell::vehicles)));
    auto *reminders = qobject_cast<RemindersScreen *>(shell()->screen(AppShell::reminders));
    QVERIFY(reminders);
    QCOMPARE(reminders->appBar()->title(), QStringLiteral("Reminders"));
    QVERIFY(qobject_cast<ReportsScreen *>(shell()->screen(AppShell::reports)));
    QVERIFY(qobject_cast<SettingsScreen *>(shell()->screen(AppShell::settings)));
}

void TestAppShell::navigationCellsSelect_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("bar") << 400;
    QTest::newRow("rail") << 900;
}

void TestAppShell::navigationCellsSelect()
{
    QFETCH(int, width);
    open(width);
    ShellNavigation *navigation = shell()->showsRail() ? static_cast<ShellNavigation *>(shell()->rail())
                                                       : static_cast<ShellNavigation *>(shell()->bottomBar());
    const QStringList labels{"Vehicles", "Reminders", "Reports", "Settings", "More"};
    QCOMPARE(navigation->cells().size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(navigation->cells()[i]->label(), labels[i]);
        QCOMPARE(navigation->cells()[i]->accessibleName(), labels[i]);
    }
    QTest::mouseClick(navigation->cells()[AppShell::settings], Qt::LeftButton);
    QCOMPARE(shell()->selectedIndex(), int(AppShell::settings));
    QVERIFY(navigation->cells()[AppShell::settings]->isSelected());
    // A second click on the selected cell keeps it selected.
    QTest::mouseClick(navigation->cells()[AppShell::settings], Qt::LeftButton);
    QVERIFY(navigation->cells()[AppShell::settings]->isSelected());
    QTest::mouseClick(navigation->cells()[AppShell::more], Qt::LeftButton);
    QCOMPARE(shell()->currentScreen(), more());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(navigation->cells()[i]->isSelected(), i == AppShell::more);
}

void TestAppShell::narrowBarCutsLabelsInsteadOfWidening()
{
    // Narrower than five labels side by side; the destination screens need 226 pixels.
    open(240);
    QCOMPARE(shell()->bottomBar()->width(), 240);
    for (NavigationCell *cell : shell()->bottomBar()->cells())
        QCOMPARE(cell->width(), 48);
}

void TestAppShell::moreListsItsEntriesInOrder()
{
    open(800);
    QCOMPARE(more()->appBar()->title(), QStringLiteral("More"));
    const QList<QPair<QString, QString>> expected{
        {"Breakdown", "AA, RAC, Green Flag and other breakdown cover"},
        {"Garages", "Garages and workshops you use for servicing"},
        {"Locations", "Where your vehicles are parked or stored"},
        {"Insurance", "Insurance policies for your vehicles"},
        {"Export", "Spreadsheets (CSV) and a calendar of due dates"},
        {"Sale pack", "A printable PDF of a vehicle's history for selling"},
    };
    QCOMPARE(more()->rows().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(more()->rows()[i]->title(), expected[i].first);
        QCOMPARE(more()->rows()[i]->subtitle(), expected[i].second);
        QCOMPARE(more()->rows()[i]->mark(), ListRow::Mark::chevron);
    }
}

void TestAppShell::moreEntryCoversTheShellAndBackReturns()
{
    open(800);
    shell()->setSelectedIndex(AppShell::more);
    for (int i = 0; i < more()->rows().size(); ++i) {
        const QString title = more()->rows()[i]->title();
        QTest::mouseClick(more()->rows()[i], Qt::LeftButton);
        QCOMPARE(stack->depth(), 2);
        auto *bar = stack->top()->findChild<AppBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->title(), title);
        QVERIFY(!shell()->isVisible()); // the rail is covered too
        QTRY_VERIFY(bar->backButton()->isVisible());
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(shell()->currentScreen(), more());
    }
}

void TestAppShell::moreLogOutLocks()
{
    open(400);
    shell()->setSelectedIndex(AppShell::more);
    auto *logOut = more()->findChild<QToolButton *>(QStringLiteral("logOut"));
    QVERIFY(logOut);
    QCOMPARE(logOut->toolTip(), QStringLiteral("Log out"));
    QTest::mouseClick(logOut, Qt::LeftButton);
    QCOMPARE(locks, 1);
}

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
