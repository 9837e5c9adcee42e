#include "frame/format/date_format.h"
#include "store/session.h"
#include "support/record_screen_fixture.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace peld;
using namespace peld::test;

namespace {

constexpr int kRecords = 20000;

// Twenty years of an owner's records: one car with 20,000 service visits and 20,000
// fill-ups, written in one go each, and a second car with a short history.
struct LongHistory : RecordScreenFixture {
    QString longId = await(repo.saveVehicle(vehicleDraft(QStringLiteral("Volvo"), QStringLiteral("240")), std::nullopt));
    QString shortId = await(repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")), std::nullopt));

    const QDateTime firstDay{QDate(2006, 1, 1), QTime(0, 0), Qt::UTC};

    LongHistory()
    {
        const QDateTime start = firstDay;
        const QDateTime stamp = now();
        await(db->transaction([this, start, stamp](Session &s) {
            for (int i = 0; i < kRecords; ++i) {
                ServiceRecord visit;
                visit.id = QStringLiteral("service-%1").arg(i);
                visit.vehicleId = longId;
                visit.date = start.addDays(i / 3);
                visit.mileage = 1000 + i * 40;
                visit.costPence = 4000 + i % 900;
                visit.garage = QStringLiteral("Garage %1").arg(i % 40);
                visit.notes = QStringLiteral("Visit %1").arg(i);
                visit.createdAt = visit.updatedAt = stamp.addSecs(i);
                s.insert(db->serviceRecords(), visit);
                FuelRecord fill;
                fill.id = QStringLiteral("fuel-%1").arg(i);
                fill.vehicleId = longId;
                fill.date = start.addDays(i / 3);
                fill.kind = QStringLiteral("Fuel");
                fill.mileage = 1000 + i * 40;
                fill.quantity = 40;
                fill.costPence = 6000;
                fill.createdAt = fill.updatedAt = stamp.addSecs(i);
                s.insert(db->fuelRecords(), fill);
            }
        }));
        for (int i = 0; i < 3; ++i) {
            ServiceRecordDraft visit;
            visit.date = QDateTime(QDate(2025, 1, 1 + i), QTime(0, 0), Qt::UTC);
            await(repo.addServiceRecord(shortId, visit));
        }
    }

    // Opens the vehicle's page at `width` and waits until its lists are in and laid out.
    VehicleDetailScreen *openPage(const QString &id, int width)
    {
        window.resize(width, 700);
        auto *screen = open(new VehicleDetailScreen(services(), id, {}));
        QDeadlineTimer deadline(20000);
        while (screen->state() != VehicleDetailScreen::State::vehicle && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle(*db);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QTest::qWait(50);
        return screen;
    }
};

QScrollArea *pageOf(QWidget *screen) { return screen->findChild<QScrollArea *>(); }

// Lets the layouts that a longer list started go through the page: each level of it
// takes its turn of the event loop.
void settleLayouts(QScrollArea *page)
{
    int height = -1;
    for (int still = 0; still < 3;) {
        QCoreApplication::processEvents();
        const int now = page->widget()->height();
        still = now == height ? still + 1 : 0;
        height = now;
    }
}

FuelSection *fuelOf(QWidget *screen) { return screen->findChild<FuelSection *>(); }

// Presses "Show all" of the fuel log and waits until every fill-up is in and the page
// has taken their height.
void showEveryFillUp(VehicleDetailScreen *screen)
{
    FuelSection *fuel = fuelOf(screen);
    QTest::mouseClick(fuel->showAllButton(), Qt::LeftButton);
    QDeadlineTimer deadline(20000);
    while (fuel->rows()->model()->rowCount() != kRecords && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settleLayouts(pageOf(screen));
}

void leave(VehicleDetailScreen *screen)
{
    Navigator::leave(screen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A turn of the wheel as the window system gives it (Qt hands only such turns on to the
// parents), over the widget under the middle of the page.
void turnWheel(QScrollArea *page, int notches)
{
    const QPoint middle = page->viewport()->rect().center();
    QWidget *over = page->viewport()->childAt(middle);
    if (!over)
        over = page->viewport();
    const QPointF at = over->mapFrom(page->viewport(), middle);
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(over, &wheel);
}

// Whether `row` of `rows` lies in the part of the page in view, with text drawn in it.
bool showsRow(QScrollArea *page, RecordRowsView *rows, int row)
{
    const QRect at = rows->visualRect(rows->model()->index(row, 0));
    const QRect inPage(rows->viewport()->mapTo(page->viewport(), at.topLeft()), at.size());
    if (!at.isValid() || !page->viewport()->rect().contains(inPage))
        return false;
    const QImage shot = page->viewport()->grab(inPage).toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                return true;
    return false;
}

// The focused widget's place among the page's widgets, by object name.
QString keyboardOn(QWidget *screen)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !screen->isAncestorOf(focused))
        return QStringLiteral("(outside the page)");
    return focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                           : focused->objectName();
}

} // namespace

class TestLongHistoryPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void opensAtItsTop_data();
    void opensAtItsTop();
    void theWheelReachesTheOldestRecord();
    void aScrollBarPressMovesOnlyWhatItBelongsTo();
    void showFewerStaysInViewAfterEnd();
    void pageKeysMoveAScreenful_data();
    void pageKeysMoveAScreenful();
    void thePageFollowsTheShowButtons();

private:
    std::unique_ptr<LongHistory> f_;
};

void TestLongHistoryPage::initTestCase() { f_ = std::make_unique<LongHistory>(); }

void TestLongHistoryPage::cleanupTestCase() { f_.reset(); }

void TestLongHistoryPage::opensAtItsTop_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("600") << 600;
    QTest::newRow("1400") << 1400;
}

void TestLongHistoryPage::opensAtItsTop()
{
    QFETCH(int, width);
    VehicleDetailScreen *shortPage = f_->openPage(f_->shortId, width);
    const QString shortLanding = keyboardOn(shortPage);
    leave(shortPage);

    VehicleDetailScreen *screen = f_->openPage(f_->longId, width);
    QCOMPARE(screen->serviceRows()->model()->rowCount(), kRecords);
    QScrollArea *page = pageOf(screen);
    QCOMPARE(page->verticalScrollBar()->value(), 0);
    QTest::qWait(200);
    QCOMPARE(page->verticalScrollBar()->value(), 0);
    QCOMPARE(keyboardOn(screen), shortLanding);
    leave(screen);
}

void TestLongHistoryPage::theWheelReachesTheOldestRecord()
{
    VehicleDetailScreen *screen = f_->openPage(f_->longId, 600);
    showEveryFillUp(screen);
    FuelSection *fuel = fuelOf(screen);
    QCOMPARE(fuel->rows()->model()->rowCount(), kRecords);
    QScrollArea *page = pageOf(screen);
    QScrollBar *bar = page->verticalScrollBar();
    RecordRowsView *service = screen->serviceRows();
    // The keyboard on the service history does not keep the wheel from the page.
    service->setFocus();
    QCoreApplication::processEvents();
    bar->setValue(0);
    // Every turn moves the page on, over the fuel log and the service history alike,
    // until the page's end, where the oldest visit shows.
    int turns = 0;
    int overService = 0;
    while (bar->value() < bar->maximum()) {
        const int before = bar->value();
        const QPoint middle = page->viewport()->rect().center();
        QWidget *under = page->viewport()->childAt(middle);
        if (under && (under == service->viewport() || service->isAncestorOf(under)))
            ++overService;
        turnWheel(page, 10);
        QCoreApplication::processEvents();
        QVERIFY2(bar->value() > before, qPrintable(QStringLiteral("stuck at %1 of %2").arg(before).arg(bar->maximum())));
        QCOMPARE(service->verticalScrollBar()->value(), 0);
        QCOMPARE(fuel->rows()->verticalScrollBar()->value(), 0);
        QVERIFY(++turns < 100000);
    }
    QVERIFY(overService > 100);
    QCoreApplication::processEvents();
    QVERIFY(showsRow(page, service, kRecords - 1));
    QVERIFY(service->look(kRecords - 1).title.startsWith(formatDate(f_->firstDay)));
    leave(screen);
}

void TestLongHistoryPage::aScrollBarPressMovesOnlyWhatItBelongsTo()
{
    VehicleDetailScreen *screen = f_->openPage(f_->longId, 1400);
    showEveryFillUp(screen);
    FuelSection *fuel = fuelOf(screen);
    QCOMPARE(fuel->rows()->model()->rowCount(), kRecords);
    QScrollArea *page = pageOf(screen);
    QScrollBar *bar = page->verticalScrollBar();
    // One scroll bar: the lists have none of their own to press.
    for (RecordRowsView *rows : {screen->serviceRows(), fuel->rows()}) {
        QVERIFY(!rows->verticalScrollBar()->isVisible());
        QCOMPARE(rows->verticalScrollBar()->maximum(), 0);
    }
    // A press in the page's groove under its handle moves the page a page down, and only
    // the page: the list under it keeps its own place, and the window stays where it is.
    bar->setValue(screen->serviceRows()->mapTo(page->widget(), QPoint(0, 0)).y() + 5000);
    QCoreApplication::processEvents();
    const int before = bar->value();
    const QPoint inWindow = screen->mapTo(screen->window(), QPoint(0, 0));
    QStyleOptionSlider look;
    look.initFrom(bar);
    look.subControls = QStyle::SC_All;
    look.orientation = Qt::Vertical;
    look.minimum = bar->minimum();
    look.maximum = bar->maximum();
    look.sliderPosition = look.sliderValue = bar->value();
    look.pageStep = bar->pageStep();
    look.singleStep = bar->singleStep();
    const QPoint groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &look, QStyle::SC_ScrollBarAddPage, bar).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, groove);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, groove);
    QCOMPARE(bar->value(), before + bar->pageStep());
    QCOMPARE(screen->serviceRows()->verticalScrollBar()->value(), 0);
    QCOMPARE(screen->mapTo(screen->window(), QPoint(0, 0)), inWindow);
    leave(screen);
}

void TestLongHistoryPage::showFewerStaysInViewAfterEnd()
{
    VehicleDetailScreen *screen = f_->openPage(f_->longId, 600);
    showEveryFillUp(screen);
    FuelSection *fuel = fuelOf(screen);
    QCOMPARE(fuel->rows()->model()->rowCount(), kRecords);
    QPushButton *showFewer = fuel->showAllButton();
    QCOMPARE(showFewer->text(), QStringLiteral("Show fewer"));
    QScrollArea *page = pageOf(screen);
    fuel->rows()->setFocus();
    QTest::keyClick(fuel->rows(), Qt::Key_End);
    QTRY_VERIFY(showsRow(page, fuel->rows(), kRecords - 1));
    QTest::qWait(50);
    // The button under the last fill-up shows whole, above the band of the add button.
    const QRect button(showFewer->mapTo(page->viewport(), QPoint(0, 0)), showFewer->size());
    QVERIFY2(page->viewport()->rect().contains(button),
             qPrintable(QStringLiteral("button at %1 of %2").arg(button.bottom()).arg(page->viewport()->height())));
    QPushButton *add = screen->addRecordButton();
    const QRect inWindow(showFewer->mapTo(screen, QPoint(0, 0)), showFewer->size());
    QVERIFY(!inWindow.intersects(QRect(add->pos(), add->size())));
    leave(screen);
}

void TestLongHistoryPage::pageKeysMoveAScreenful_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fuelLog");
    QTest::newRow("service history, 600") << 600 << false;
    QTest::newRow("service history, 1400") << 1400 << false;
    QTest::newRow("fuel log shown whole, 600") << 600 << true;
}

void TestLongHistoryPage::pageKeysMoveAScreenful()
{
    QFETCH(int, width);
    QFETCH(bool, fuelLog);
    VehicleDetailScreen *screen = f_->openPage(f_->longId, width);
    if (fuelLog)
        showEveryFillUp(screen);
    RecordRowsView *rows = fuelLog ? fuelOf(screen)->rows() : screen->serviceRows();
    QCOMPARE(rows->model()->rowCount(), kRecords);
    QScrollArea *page = pageOf(screen);
    QScrollBar *bar = page->verticalScrollBar();
    const int fit = page->viewport()->height() / rows->rowHeight();
    QVERIFY(fit > 2);

    // "Show all" leaves the keyboard on the first fill-up it brought: start from the top.
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_Home);
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Down);
    QTRY_VERIFY(showsRow(page, rows, 2));
    int row = rows->currentIndex().row();
    QCOMPARE(row, 2);
    // Each Page Down moves on by about the rows the window shows, and the page with it.
    for (int press = 0; press < 3; ++press) {
        const int pageAt = bar->value();
        QTest::keyClick(rows, Qt::Key_PageDown);
        const int now = rows->currentIndex().row();
        QVERIFY2(now >= row + fit - 1 && now <= row + fit,
                 qPrintable(QStringLiteral("from %1 to %2, %3 rows shown").arg(row).arg(now).arg(fit)));
        QTRY_VERIFY(showsRow(page, rows, now));
        QVERIFY(bar->value() > pageAt);
        QVERIFY(!showsRow(page, rows, row - 1));
        row = now;
    }
    const int down = row;
    QTest::keyClick(rows, Qt::Key_PageUp);
    row = rows->currentIndex().row();
    QVERIFY2(row <= down - fit + 1 && row >= down - fit, qPrintable(QStringLiteral("up from %1 to %2").arg(down).arg(row)));
    QTRY_VERIFY(showsRow(page, rows, row));
    // Home and End still reach the ends; Page Down at the end and Page Up at the top stay.
    QTest::keyClick(rows, Qt::Key_End);
    QCOMPARE(rows->currentIndex().row(), kRecords - 1);
    QTest::keyClick(rows, Qt::Key_PageDown);
    QCOMPARE(rows->currentIndex().row(), kRecords - 1);
    QTRY_VERIFY(showsRow(page, rows, kRecords - 1));
    QTest::keyClick(rows, Qt::Key_Home);
    QCOMPARE(rows->currentIndex().row(), 0);
    QTest::keyClick(rows, Qt::Key_PageUp);
    QCOMPARE(rows->currentIndex().row(), 0);
    QTRY_VERIFY(showsRow(page, rows, 0));
    leave(screen);
}

// Pressed from the keyboard at the end of the whole fuel log, "Show fewer" brings the
// page back to the button under the short list, with that list's last fill-up, the
// keyboard still on it; "Show all" then takes the keyboard on to the eleventh fill-up,
// where the button was. Each time what the keyboard is on is whole in the page's view.
void TestLongHistoryPage::thePageFollowsTheShowButtons()
{
    VehicleDetailScreen *screen = f_->openPage(f_->longId, 600);
    showEveryFillUp(screen);
    FuelSection *fuel = fuelOf(screen);
    QScrollArea *page = pageOf(screen);
    QPushButton *button = fuel->showAllButton();
    fuel->rows()->setFocus();
    QTest::keyClick(fuel->rows(), Qt::Key_End);
    QTRY_VERIFY(showsRow(page, fuel->rows(), kRecords - 1));
    QTest::keyClick(fuel->rows(), Qt::Key_Tab);
    QTRY_COMPARE(keyboardOn(screen), button->objectName());
    const auto inView = [page](QWidget *w, QRect part) {
        return page->viewport()->rect().contains(QRect(w->mapTo(page->viewport(), part.topLeft()), part.size()));
    };

    QTest::keyClick(button, Qt::Key_Space);
    settleLayouts(page);
    QCOMPARE(button->text(), QStringLiteral("Show all %1").arg(kRecords));
    QCOMPARE(fuel->rows()->model()->rowCount(), 10);
    QCOMPARE(keyboardOn(screen), button->objectName());
    QVERIFY2(inView(button, button->rect()),
             qPrintable(QStringLiteral("button at %1 of %2").arg(button->mapTo(page->viewport(), QPoint(0, 0)).y())
                            .arg(page->viewport()->height())));
    QVERIFY(showsRow(page, fuel->rows(), 9));

    QTest::keyClick(button, Qt::Key_Space);
    settleLayouts(page);
    QCOMPARE(fuel->rows()->model()->rowCount(), kRecords);
    QCOMPARE(QApplication::focusWidget(), fuel->rows());
    QCOMPARE(fuel->rows()->currentIndex().row(), 10);
    QVERIFY(inView(fuel->rows()->viewport(), fuel->rows()->visualRect(fuel->rows()->currentIndex())));
    QVERIFY(showsRow(page, fuel->rows(), 10));
    leave(screen);
}

QTEST_MAIN(TestLongHistoryPage)
#include "tst_long_history_page.moc"
