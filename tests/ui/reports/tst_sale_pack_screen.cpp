// The sale pack screen over a real database, printing through a stand-in dialog.

#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "support/sample_records.h"
#include "support/recording_print_dialog.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "support/shown_notice.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/progress_ring.h"
#include "ui/reports/sale_pack_screen.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace peld;
using namespace peld::test;

class TestSalePackScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesAndPrints();
    void busyShowsTheRingInPlaceOfTheIcon();
    void failureShowsTheError();
    void theIntroIsHeardWithTheFirstStop();

private:
    std::unique_ptr<SalePackScreen> openWith(RepositoryFixture &fx, ShellPartsFixture &live,
                                             std::shared_ptr<RecordingPrintDialog> dialog)
    {
        Vehicle v = costVehicle("v", "Audi", "A3");
        v.registration.clear();
        v.createdAt = v.updatedAt = fx.now();
        await(fx.db->insert(fx.db->vehicles(), v));
        SalePackScreen::Services s{
            .repository = fx.repo,
            .clock = fx.clock,
            .preferences = preferences_,
            .lastFolders = lastFolders_,
            .photoService = *live.photos};
        s.printDialog = std::move(dialog);
        auto screen = std::make_unique<SalePackScreen>(s);
        screen->resize(700, 700);
        screen->show();
        return screen;
    }

    AppPreferences preferences_;
    LastFolders lastFolders_{QDir::tempPath()};
};

void TestSalePackScreen::choosesAndPrints()
{
    RepositoryFixture fx;
    ShellPartsFixture live{fx};
    auto dialog = std::make_shared<RecordingPrintDialog>();
    auto screen = openWith(fx, live, dialog);
    QTRY_COMPARE(screen->vehicleBox()->count(), 1);
    QVERIFY(!screen->makeButton()->isEnabled());
    QCOMPARE(screen->vehicleBox()->itemText(0), QStringLiteral("Audi A3 (No reg.)"));
    screen->vehicleBox()->setCurrentIndex(0);
    Q_EMIT screen->vehicleBox()->activated(0);
    QVERIFY(screen->makeButton()->isEnabled());
    screen->makeButton()->click();
    QTRY_COMPARE(dialog->printed.size(), 1);
    QTRY_VERIFY(!screen->isBusy());
    QCOMPARE(dialog->printed.first().title, QStringLiteral("PELD - Sale pack - Audi A3"));
    QVERIFY(screen->errorLabel()->text().isEmpty());
    // Cancelled: nothing said.
    QCOMPARE(noticeText(screen.get()), QString());

    dialog->outcome = PrintOutcome{PrintOutcome::Kind::savedToFile, QStringLiteral("/home/owner/pack.pdf")};
    screen->makeButton()->click();
    QTRY_COMPARE(noticeText(screen.get()), QStringLiteral("Saved to /home/owner/pack.pdf"));
    dialog->outcome = PrintOutcome{PrintOutcome::Kind::sentToPrinter, QStringLiteral("Office_LaserJet")};
    screen->makeButton()->click();
    QTRY_COMPARE(noticeText(screen.get()), QStringLiteral("Sent to Office_LaserJet"));
}

void TestSalePackScreen::busyShowsTheRingInPlaceOfTheIcon()
{
    RepositoryFixture fx;
    ShellPartsFixture live{fx};
    auto dialog = std::make_shared<RecordingPrintDialog>();
    auto screen = openWith(fx, live, dialog);
    QTRY_COMPARE(screen->vehicleBox()->count(), 1);
    QPushButton *button = screen->makeButton();
    // A PDF icon, drawn also for the disabled button.
    QVERIFY(!button->icon().isNull());
    QVERIFY(!button->icon().pixmap(18, QIcon::Disabled).isNull());
    QVERIFY(!screen->busyRing()->isVisible());
    screen->vehicleBox()->setCurrentIndex(0);
    Q_EMIT screen->vehicleBox()->activated(0);
    const QImage idle = button->icon().pixmap(18).toImage();
    button->click();
    // Busy: the text stays, the ring turns where the icon was, and the icon is gone.
    QVERIFY(screen->isBusy());
    QCOMPARE(button->text(), QStringLiteral("Print / Save as PDF"));
    QVERIFY(!button->isEnabled());
    QVERIFY(screen->busyRing()->isVisible());
    QCOMPARE(screen->busyRing()->parentWidget(), button);
    const QRect ring = screen->busyRing()->geometry();
    QVERIFY(button->rect().contains(ring));
    QVERIFY(ring.right() < button->width() / 2); // before the text, on the left of the middle
    QVERIFY(button->icon().pixmap(18).toImage() != idle);
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(!screen->busyRing()->isVisible());
    QCOMPARE(button->icon().pixmap(18).toImage(), idle);
}

void TestSalePackScreen::failureShowsTheError()
{
    RepositoryFixture fx;
    ShellPartsFixture live{fx};
    auto dialog = std::make_shared<RecordingPrintDialog>();
    dialog->failure = QStringLiteral("The printer went away.");
    auto screen = openWith(fx, live, dialog);
    QTRY_COMPARE(screen->vehicleBox()->count(), 1);
    screen->vehicleBox()->setCurrentIndex(0);
    Q_EMIT screen->vehicleBox()->activated(0);
    screen->makeButton()->click();
    QTRY_COMPARE(screen->errorLabel()->text(),
                 QStringLiteral("Sorry, the Sale pack could not be made: The printer went away."));
    QVERIFY(screen->makeButton()->isEnabled());
}

void TestSalePackScreen::theIntroIsHeardWithTheFirstStop()
{
    RepositoryFixture fx;
    ShellPartsFixture live{fx};
    auto screen = openWith(fx, live, std::make_shared<RecordingPrintDialog>());
    QTRY_COMPARE(screen->vehicleBox()->count(), 1);
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    focusInto(screen.get());
    QWidget *first = QApplication::focusWidget();
    QCOMPARE(first, static_cast<QWidget *>(screen->vehicleBox()));
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(first);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("Vehicle"));
    QVERIFY2(heard->text(QAccessible::Description).startsWith(QLatin1String("One printable document for selling")),
             qPrintable(heard->text(QAccessible::Description)));
    // Each option says what it adds.
    for (QCheckBox *box : screen->findChildren<QCheckBox *>())
        QVERIFY2(!QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description).isEmpty(),
                 qPrintable(box->text()));
}

QTEST_MAIN(TestSalePackScreen)
#include "tst_sale_pack_screen.moc"

