#include "support/open_dialog.h"
#include "support/combo_texts.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/common/app_bar.h"
#include "ui/kit/card_list.h"
#include "ui/kit/list_scaffold.h"
#include "ui/records/location_edit_screen.h"
#include "ui/records/location_screen.h"
#include "ui/kit/record_card.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

LocationDraft place(const QString &name, const QString &type = QStringLiteral("Driveway"),
                    std::optional<QString> postcode = std::nullopt, std::optional<QString> road = std::nullopt)
{
    LocationDraft d;
    d.name = name;
    d.locationType = type;
    d.postcode = std::move(postcode);
    d.roadName = std::move(road);
    return d;
}

} // namespace

class TestLocationScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyAddSaysRequired();
    void deleteAsksWithTheVehiclesKeptThere_data();
    void deleteAsksWithTheVehiclesKeptThere();
    void postcodeIsTidiedOnSave_data();
    void postcodeIsTidiedOnSave();
    void chipsOfferOtherLocationsRoads();
    void aRemovedTypeStaysChosen();
    void typesOfferTheOwnersOwn();
    void cardsShowWhereAndNotes();
};

void TestLocationScreens::emptyAddSaysRequired()
{
    RecordScreenFixture f;
    auto *screen = f.open(new LocationEditScreen(f.services(), std::nullopt));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Add location"));
    QTRY_VERIFY(screen->nameEdit()->hasFocus());
    screen->submit();
    settle(*f.db);
    QCOMPARE(screen->form().fields().at(0)->label()->text(), QStringLiteral("Name *"));
    QCOMPARE(screen->form().fields().at(0)->message(), QStringLiteral("Required"));
    QCOMPARE(screen->form().fields().at(1)->label()->text(), QStringLiteral("Type *"));
    QCOMPARE(screen->form().fields().at(1)->message(), QStringLiteral("Required"));
    QCOMPARE(noticeText(screen), QString());
    QVERIFY(f.allRows(f.db->storageLocations()).empty());
}

void TestLocationScreens::deleteAsksWithTheVehiclesKeptThere_data()
{
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<QString>("question");
    QTest::newRow("none") << 0 << "Delete Home?";
    QTest::newRow("one") << 1 << "Delete Home? 1 vehicle is kept there and will be left with no location.";
    QTest::newRow("three") << 3 << "Delete Home? 3 vehicles are kept there and will be left with no location.";
}

void TestLocationScreens::deleteAsksWithTheVehiclesKeptThere()
{
    QFETCH(int, vehicles);
    QFETCH(QString, question);
    RecordScreenFixture f;
    const QString home = await(f.repo.saveLocation(place(QStringLiteral("Home")), std::nullopt));
    const QString other = await(f.repo.saveLocation(place(QStringLiteral("Work")), std::nullopt));
    QStringList kept;
    for (int i = 0; i < vehicles; ++i) {
        VehicleDraft v = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Ka %1").arg(i));
        v.locationId = home;
        kept.append(await(f.repo.saveVehicle(v, {})));
    }
    VehicleDraft elsewhere = vehicleDraft(QStringLiteral("Mini"), QStringLiteral("One"));
    elsewhere.locationId = other;
    await(f.repo.saveVehicle(elsewhere, {}));
    VehicleDraft gone = vehicleDraft(QStringLiteral("Saab"), QStringLiteral("900"));
    gone.locationId = home;
    await(f.repo.deleteVehicle(await(f.repo.saveVehicle(gone, {}))));

    auto *screen = f.open(new LocationScreen(f.services()));
    QCOMPARE(screen->card(0)->title(), QStringLiteral("Home"));
    QTest::keyClick(screen->card(0), Qt::Key_Delete);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QCOMPARE(dialog->findChild<QLabel *>()->text(), question);
    QTest::keyClick(dialog, Qt::Key_Escape);
    settle(*f.db);
    QCOMPARE(screen->cards()->count(), 2);

    screen->deleteRecord(0);
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("accept")), Qt::LeftButton);
    settle(*f.db);
    QCOMPARE(screen->cards()->count(), 1);
    QCOMPARE(screen->card(0)->title(), QStringLiteral("Work"));
    for (const QString &id : kept)
        QCOMPARE(f.row(f.db->vehicles(), id).locationId, std::optional<QString>());
}

void TestLocationScreens::postcodeIsTidiedOnSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // "-" for absent
    QTest::newRow("UK, run together") << "sw1a1aa" << "SW1A 1AA";
    QTest::newRow("spaces only") << "   " << "-";
    QTest::newRow("not a UK postcode") << "ab 12  x" << "AB 12 X";
}

void TestLocationScreens::postcodeIsTidiedOnSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    RecordScreenFixture f;
    auto *screen = f.open(new LocationEditScreen(f.services(), std::nullopt));
    screen->nameEdit()->setText(QStringLiteral(" Lock-up "));
    screen->typeChoice()->setCurrentIndex(screen->typeChoice()->findText(QStringLiteral("Lockup")));
    screen->postcodeEdit()->setText(typed);
    screen->roadEdit()->setText(QStringLiteral("   "));
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    const StorageLocation saved = f.allRows(f.db->storageLocations()).front();
    QCOMPARE(saved.name, QStringLiteral("Lock-up"));
    QCOMPARE(saved.locationType, QStringLiteral("Lockup"));
    QCOMPARE(saved.postcode.value_or(QStringLiteral("-")), stored);
    QCOMPARE(saved.roadName, std::optional<QString>());
}

void TestLocationScreens::chipsOfferOtherLocationsRoads()
{
    RecordScreenFixture f;
    await(f.repo.saveLocation(place(QStringLiteral("A"), QStringLiteral("Roadside"), QStringLiteral("sw1a1aa"),
                                    QStringLiteral("Station Road")),
                              std::nullopt));
    await(f.repo.saveLocation(place(QStringLiteral("B"), QStringLiteral("Roadside"), QStringLiteral("SW1A 1AA"),
                                    QStringLiteral(" acacia Avenue ")),
                              std::nullopt));
    const QString own = await(f.repo.saveLocation(
        place(QStringLiteral("C"), QStringLiteral("Garage"), QStringLiteral("SW1A1AA"), QStringLiteral("Own Lane")),
        std::nullopt));
    await(f.repo.saveLocation(place(QStringLiteral("D"), QStringLiteral("Garage"), QStringLiteral("N1 9GU"),
                                    QStringLiteral("Far Street")),
                              std::nullopt));

    auto *editing = f.open(new LocationEditScreen(f.services(), f.row(f.db->storageLocations(), own)));
    QTRY_VERIFY(editing->hasLoadedLocations());
    QCOMPARE(editing->chips(), (QStringList{"acacia Avenue", "Station Road"}));
    // Tab goes through the chips where they stand: after the road, before the notes. They
    // sit in one group named by the heading above them, heard as the keyboard enters it;
    // a chip does not repeat it.
    const QList<QPushButton *> chips = editing->chipButtons();
    editing->roadEdit()->setFocus();
    QTRY_VERIFY(editing->roadEdit()->hasFocus());
    QAccessibleInterface *group = nullptr;
    for (QPushButton *chip : chips) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(chip));
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(chip);
        QCOMPARE(shown->text(QAccessible::Description), QString());
        QAccessibleInterface *around = shown->parent();
        while (around && around->role() != QAccessible::Grouping)
            around = around->parent();
        QVERIFY(around);
        QCOMPARE(around->text(QAccessible::Name), QStringLiteral("Used with this postcode:"));
        QVERIFY(!group || group == around);
        group = around;
    }
    // The road field is outside the group.
    for (QAccessibleInterface *up = QAccessible::queryAccessibleInterface(editing->roadEdit())->parent(); up;
         up = up->parent())
        QVERIFY(up != group);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editing->notesEdit()));
    QTest::mouseClick(editing->chipButtons().at(1), Qt::LeftButton);
    QCOMPARE(editing->roadEdit()->text(), QStringLiteral("Station Road"));

    // The chips follow the postcode as it is typed.
    editing->postcodeEdit()->setText(QStringLiteral("n1 9gu"));
    QCOMPARE(editing->chips(), QStringList{"Far Street"});
    editing->postcodeEdit()->clear();
    QCOMPARE(editing->chips(), QStringList());

    // A new location is no location of its own: every matching road.
    auto *adding = f.open(new LocationEditScreen(f.services(), std::nullopt));
    QTRY_VERIFY(adding->hasLoadedLocations());
    QTest::keyClicks(adding->postcodeEdit(), QStringLiteral("SW1A 1AA"));
    QCOMPARE(adding->chips(), (QStringList{"acacia Avenue", "Own Lane", "Station Road"}));
}

void TestLocationScreens::aRemovedTypeStaysChosen()
{
    RecordScreenFixture f;
    const QString id = await(f.repo.saveLocation(place(QStringLiteral("Boat"), QStringLiteral("boathouse")), {}));
    QVERIFY(!f.live.locationTypes.ensureListed({QStringLiteral("Barn"), QStringLiteral("Boathouse")}));
    auto *screen = f.open(new LocationEditScreen(f.services(), f.row(f.db->storageLocations(), id)));
    QCOMPARE(comboTexts(screen->typeChoice()),
             (QStringList{"Roadside", "Driveway", "Garage", "Car park", "Storage depot", "Lockup", "Barn", "Boathouse",
                          "boathouse"}));
    QCOMPARE(screen->typeChoice()->currentText(), QStringLiteral("boathouse"));
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(f.row(f.db->storageLocations(), id).locationType, QStringLiteral("boathouse"));
}

void TestLocationScreens::typesOfferTheOwnersOwn()
{
    RecordScreenFixture f;
    QVERIFY(!f.live.locationTypes.ensureListed({QStringLiteral("Barn")}));
    auto *screen = f.open(new LocationEditScreen(f.services(), std::nullopt));
    QCOMPARE(comboTexts(screen->typeChoice()).size(), 7);
    QCOMPARE(screen->typeChoice()->currentIndex(), -1);
    screen->nameEdit()->setText(QStringLiteral("Farm"));
    screen->typeChoice()->setCurrentIndex(6);
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(f.allRows(f.db->storageLocations()).front().locationType, QStringLiteral("Barn"));
}

void TestLocationScreens::cardsShowWhereAndNotes()
{
    RecordScreenFixture f;
    LocationDraft both = place(QStringLiteral("b"), QStringLiteral("Garage"), QStringLiteral("SW1A 1AA"),
                               QStringLiteral(" Mews "));
    both.notes = QStringLiteral("Gate code 1234");
    await(f.repo.saveLocation(both, {}));
    LocationDraft bare = place(QStringLiteral("A"), QStringLiteral("Car park"), QStringLiteral("  "));
    bare.notes = QStringLiteral("   ");
    await(f.repo.saveLocation(bare, {}));
    auto *screen = f.open(new LocationScreen(f.services()));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Locations"));
    QCOMPARE(screen->card(0)->title(), QStringLiteral("A"));
    QCOMPARE(screen->card(0)->lines(), QStringList{"Car park"});
    QCOMPARE(screen->card(1)->lines(), (QStringList{"Garage", "Mews, SW1A 1AA", "Gate code 1234"}));
    // Heard as a summary: its name, the kind of place and where it is.
    const auto heard = [screen](int row) {
        return screen->card(row)->accessibleName().remove(QChar(0x2068)).remove(QChar(0x2069));
    };
    QCOMPARE(heard(0), QStringLiteral("A, Car park"));
    QCOMPARE(heard(1), QStringLiteral("b, Garage, Mews, SW1A 1AA"));

    QTest::keyClick(screen->card(1), Qt::Key_Return);
    auto *edit = f.top<LocationEditScreen>();
    QVERIFY(edit);
    QCOMPARE(edit->appBar()->title(), QStringLiteral("Edit location"));
    QCOMPARE(edit->typeChoice()->currentText(), QStringLiteral("Garage"));
    QCOMPARE(edit->notesEdit()->toPlainText(), QStringLiteral("Gate code 1234"));
}

QTEST_MAIN(TestLocationScreens)
#include "tst_location_screens.moc"
