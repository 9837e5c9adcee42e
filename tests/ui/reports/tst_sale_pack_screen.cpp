// The sale pack screen over a real database, printing through a stand-in dialog.

#include "support/cost_records.h"
#include "support/recording_print_dialog.h"
#include "support/repository_fixture.h"
#include "ui/reports/sale_pack_screen.h"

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
    void failureShowsTheError();

private:
    std::unique_ptr<SalePackScreen> openWith(RepositoryFixture &fx, std::shared_ptr<RecordingPrintDialog> dialog)
    {
        Vehicle v = costVehicle("v", "Audi", "A3");
        v.registration.clear();
        v.createdAt = v.updatedAt = fx.now();
        await(fx.db->insert(fx.db->vehicles(), v));
        SalePackScreen::Services s;
        s.repository = &fx.repo;
        s.clock = &fx.clock;
        s.printDialog = std::move(dialog);
        auto screen = std::make_unique<SalePackScreen>(s);
        screen->resize(700, 700);
        screen->show();
        return screen;
    }
};

void TestSalePackScreen::choosesAndPrints()
{
    RepositoryFixture fx;
    auto dialog = std::make_shared<RecordingPrintDialog>();
    auto screen = openWith(fx, dialog);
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
}

void TestSalePackScreen::failureShowsTheError()
{
    RepositoryFixture fx;
    auto dialog = std::make_shared<RecordingPrintDialog>();
    dialog->failure = QStringLiteral("The printer went away.");
    auto screen = openWith(fx, dialog);
    QTRY_COMPARE(screen->vehicleBox()->count(), 1);
    screen->vehicleBox()->setCurrentIndex(0);
    Q_EMIT screen->vehicleBox()->activated(0);
    screen->makeButton()->click();
    QTRY_COMPARE(screen->errorLabel()->text(),
                 QStringLiteral("Sorry, the Sale pack could not be made: The printer went away."));
    QVERIFY(screen->makeButton()->isEnabled());
}

QTEST_MAIN(TestSalePackScreen)
#include "tst_sale_pack_screen.moc"
