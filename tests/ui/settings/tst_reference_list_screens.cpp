#include "core/settings_store.h"
#include "records/location_type_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "support/open_dialog.h"
#include "support/repository_fixture.h"
#include "support/shown_notice.h"
#include "ui/common/app_bar.h"
#include "ui/common/screen_stack.h"
#include "ui/common/setting_dropdown.h"
#include "ui/settings/reference_row.h"
#include "ui/settings/type_list_screen.h"
#include "ui/settings/vehicle_makes_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace peld;
using peld::test::noticeText;

namespace {

QStringList titles(const QList<ReferenceRow *> &rows)
{
    QStringList names;
    for (ReferenceRow *row : rows)
        names << row->title() + (row->removeButton() ? "" : " [" + row->subtitle() + "]");
    return names;
}

// Answers the confirmation dialog that opens next.
void answerConfirmation(bool remove)
{
    QTRY_VERIFY(test::openDialog("confirmDialog"));
    QDialog *dialog = test::openDialog("confirmDialog");
    QTest::mouseClick(dialog->findChild<QPushButton *>(remove ? "accept" : "cancel"), Qt::LeftButton);
}

QString confirmationText()
{
    QDialog *dialog = test::openDialog("confirmDialog");
    for (QLabel *label : dialog ? dialog->findChildren<QLabel *>() : QList<QLabel *>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return {};
}

} // namespace

class TestReferenceListScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typeScreenAddsOrSaysWhy_data();
    void typeScreenAddsOrSaysWhy();
    void typeScreenListsBuiltInsThenOwnNames();
    void removingAUsedTypeSaysHowMany_data();
    void removingAUsedTypeSaysHowMany();
    void removingAnUnusedTypeAsksFirst();
    void makesScreenNeedsBothFields();
    void makesScreenAddsAndRemoves();

private:
    template <typename Screen>
    Screen *show(Screen *screen)
    {
        stack = std::make_unique<ScreenStack>();
        stack->resetTo(screen);
        stack->resize(700, 900);
        stack->show();
        return screen;
    }
    void addVehicle(const QString &type);
    void addLocation(const QString &type);

    std::unique_ptr<test::RepositoryFixture> records;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<VehicleTypeService> types;
    std::unique_ptr<LocationTypeService> locations;
    std::unique_ptr<VehicleMakeService> makes;
    std::unique_ptr<ScreenStack> stack;
};

void TestReferenceListScreens::init()
{
    records = std::make_unique<test::RepositoryFixture>();
    dir = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.json")));
    types = std::make_unique<VehicleTypeService>(*settings, records->clock);
    locations = std::make_unique<LocationTypeService>(*settings, records->clock);
    makes = std::make_unique<VehicleMakeService>(*settings, *types, records->clock);
}

void TestReferenceListScreens::cleanup()
{
    stack.reset();
    records.reset();
}

void TestReferenceListScreens::addVehicle(const QString &type)
{
    VehicleDraft draft = test::vehicleDraft(QStringLiteral("Acme"), QStringLiteral("One"));
    draft.vehicleType = type;
    test::await(records->repo.saveVehicle(draft, std::nullopt));
}

void TestReferenceListScreens::addLocation(const QString &type)
{
    LocationDraft draft;
    draft.name = QStringLiteral("Somewhere");
    draft.locationType = type;
    test::await(records->repo.saveLocation(draft, std::nullopt));
}

void TestReferenceListScreens::typeScreenAddsOrSaysWhy_data()
{
    QTest::addColumn<bool>("vehicleList");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << true << "   " << "Enter a name";
    QTest::newRow("alias") << true << "truck" << "That type already exists";
    QTest::newRow("too long") << true << QString(31, u'q') << "Keep it to 30 characters or fewer";
    QTest::newRow("new vehicle type") << true << "  Quad  bike " << "";
    QTest::newRow("built-in location") << false << "car park" << "That type already exists";
    QTest::newRow("new location type") << false << "Barn" << "";
}

void TestReferenceListScreens::typeScreenAddsOrSaysWhy()
{
    QFETCH(bool, vehicleList);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TypeListScreen *screen = vehicleList
                                 ? static_cast<TypeListScreen *>(show(new VehicleTypesScreen(*types, records->repo)))
                                 : show(new LocationTypesScreen(*locations, records->repo));
    QCOMPARE(screen->appBar()->title(), vehicleList ? QStringLiteral("Vehicle types") : QStringLiteral("Location types"));
    const qsizetype before = screen->rows().size();
    // An earlier refusal stays until the next add.
    screen->nameField()->setText(QStringLiteral(" "));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QCOMPARE(screen->nameMessage()->text(), QStringLiteral("Enter a name"));

    screen->nameField()->setText(typed);
    QTest::keyClick(screen->nameField(), Qt::Key_Return);
    QCOMPARE(screen->nameMessage()->isVisibleTo(screen), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(screen->nameMessage()->text(), message);
        QCOMPARE(screen->nameField()->text(), typed);
        QCOMPARE(screen->rows().size(), before);
    } else {
        QCOMPARE(screen->nameField()->text(), QString());
        QCOMPARE(screen->rows().size(), before + 1);
        QCOMPARE(screen->rows().last()->title(), typed.simplified());
        QVERIFY(screen->rows().last()->removeButton());
    }
}

void TestReferenceListScreens::typeScreenListsBuiltInsThenOwnNames()
{
    QVERIFY(!types->add(QStringLiteral("Quad")));
    auto *screen = show(new VehicleTypesScreen(*types, records->repo));
    QCOMPARE(titles(screen->rows()),
             (QStringList{"Car [Built in]", "Motorcycle [Built in]", "HGV / Truck [Built in]", "Bus [Built in]",
                          "Tractor [Built in]", "Van / LGV / Pickup [Built in]", "Motorhome [Built in]",
                          "Campervan [Built in]", "Quad"}));
    QCOMPARE(screen->rows().last()->removeButton()->toolTip(), QStringLiteral("Remove"));
    // Drawn again when the list changes elsewhere; a name is shown as plain text.
    QVERIFY(!types->add(QStringLiteral("<b>Trike</b>")));
    QCOMPARE(screen->rows().last()->title(), QStringLiteral("<b>Trike</b>"));
    QCOMPARE(screen->rows().last()->findChildren<QLabel *>().last()->textFormat(), Qt::PlainText);
}

void TestReferenceListScreens::removingAUsedTypeSaysHowMany_data()
{
    QTest::addColumn<bool>("vehicleList");
    QTest::addColumn<int>("users");
    QTest::addColumn<QString>("notice");
    QTest::newRow("one vehicle") << true << 1 << "\"Quad\" is used by 1 vehicle. Change those first.";
    QTest::newRow("two vehicles") << true << 2 << "\"Quad\" is used by 2 vehicles. Change those first.";
    QTest::newRow("one location") << false << 1 << "\"Quad\" is used by 1 location. Change those first.";
    QTest::newRow("three locations") << false << 3 << "\"Quad\" is used by 3 locations. Change those first.";
}

void TestReferenceListScreens::removingAUsedTypeSaysHowMany()
{
    QFETCH(bool, vehicleList);
    QFETCH(int, users);
    QFETCH(QString, notice);
    TypeListService &list = vehicleList ? static_cast<TypeListService &>(*types) : *locations;
    QVERIFY(!list.add(QStringLiteral("Quad")));
    for (int i = 0; i < users; ++i)
        vehicleList ? addVehicle(QStringLiteral("Quad")) : addLocation(QStringLiteral("Quad"));
    // Another letter case does not count.
    vehicleList ? addVehicle(QStringLiteral("quad")) : addLocation(QStringLiteral("QUAD"));
    TypeListScreen *screen = vehicleList
                                 ? static_cast<TypeListScreen *>(show(new VehicleTypesScreen(*types, records->repo)))
                                 : show(new LocationTypesScreen(*locations, records->repo));
    QTest::mouseClick(screen->rows().last()->removeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(noticeText(screen), notice, 10000);
    QVERIFY(!test::openDialog("confirmDialog"));
    QCOMPARE(list.custom(), QStringList{"Quad"});
}

void TestReferenceListScreens::removingAnUnusedTypeAsksFirst()
{
    QVERIFY(!types->add(QStringLiteral("Quad")));
    addVehicle(QStringLiteral("quad"));
    auto *screen = show(new VehicleTypesScreen(*types, records->repo));
    QTest::mouseClick(screen->rows().last()->removeButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(test::openDialog("confirmDialog"), 10000);
    QCOMPARE(confirmationText(), QStringLiteral("Remove the type \"Quad\"?"));
    answerConfirmation(false);
    QTRY_VERIFY(!test::openDialog("confirmDialog"));
    QCOMPARE(types->custom(), QStringList{"Quad"});

    QTest::mouseClick(screen->rows().last()->removeButton(), Qt::LeftButton);
    answerConfirmation(true);
    QTRY_COMPARE(types->custom(), QStringList{});
    QCOMPARE(screen->rows().size(), 8);
}

void TestReferenceListScreens::makesScreenNeedsBothFields()
{
    auto *screen = show(new VehicleMakesScreen(*makes, *types));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Vehicle manufacturers"));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QCOMPARE(screen->makeMessage()->text(), QStringLiteral("Required"));
    QCOMPARE(screen->typeMessage()->text(), QStringLiteral("Required"));
    QVERIFY(screen->makeMessage()->isVisibleTo(screen) && screen->typeMessage()->isVisibleTo(screen));

    // Choosing a type clears its message at once; the make's stays until the next add.
    QVERIFY(!types->add(QStringLiteral("Quad")));
    QComboBox *combo = screen->typeChoice()->comboBox();
    const int quad = combo->findText(QStringLiteral("Quad"));
    QCOMPARE(quad, combo->count() - 1);
    combo->setCurrentIndex(quad);
    Q_EMIT combo->activated(quad);
    QVERIFY(!screen->typeMessage()->isVisibleTo(screen));
    QCOMPARE(screen->makeMessage()->text(), QStringLiteral("Required"));
    QTest::keyClick(screen->makeField(), Qt::Key_Return);
    QCOMPARE(screen->makeMessage()->text(), QStringLiteral("Required"));
    QVERIFY(!screen->typeMessage()->isVisibleTo(screen));
}

void TestReferenceListScreens::makesScreenAddsAndRemoves()
{
    auto *screen = show(new VehicleMakesScreen(*makes, *types));
    QVERIFY(screen->emptyRow());
    QCOMPARE(screen->emptyRow()->title(), QStringLiteral("You have not added any makes yet"));
    screen->chooseType(QStringLiteral("Car"));

    screen->makeField()->setText(QStringLiteral("bmw"));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QCOMPARE(screen->makeMessage()->text(), QStringLiteral("That make is already in the list for that type"));
    QCOMPARE(screen->makeField()->text(), QStringLiteral("bmw"));

    for (const char *make : {"Zephyr", "acme"}) {
        screen->makeField()->setText(QLatin1String(make));
        QTest::keyClick(screen->makeField(), Qt::Key_Return);
        QVERIFY(!screen->makeMessage()->isVisibleTo(screen));
        QCOMPARE(screen->makeField()->text(), QString());
    }
    screen->chooseType(QStringLiteral("Bus"));
    screen->makeField()->setText(QStringLiteral("Acme"));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QCOMPARE(screen->typeChoice()->value().toString(), QStringLiteral("Bus"));
    QVERIFY(!screen->emptyRow());
    QCOMPARE(titles(screen->rows()), (QStringList{"Acme", "acme", "Zephyr"}));
    QCOMPARE(screen->rows().at(0)->subtitle(), QStringLiteral("Bus"));

    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(screen->rows().first()->removeButton(), Qt::LeftButton);
        if (i == 0) {
            QTRY_VERIFY(test::openDialog("confirmDialog"));
            QCOMPARE(confirmationText(), QStringLiteral("Remove \"Acme\" (Bus) from your list?"));
        }
        answerConfirmation(true);
        QTRY_COMPARE(makes->custom().size(), 2 - i);
    }
    QVERIFY(screen->emptyRow());
}

QTEST_MAIN(TestReferenceListScreens)
#include "tst_reference_list_screens.moc"
