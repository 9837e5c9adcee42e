// The small things a person notices on the record screens: one due shade everywhere,
// the space after a money sign, a dialog without an empty band.
#include "support/record_screen_fixture.h"
#include "ui/common/due_shade.h"
#include "ui/common/theme.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/records/garage_screen.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/records/location_screen.h"
#include "ui/vehicles/service_record_dialog.h"
#include "ui/shell/app_shell.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

void addModes()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

} // namespace

class TestScreenDetails : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { applyTheme(buildAppTheme()); }
    void vehiclePageUsesTheOneDueShade_data() { addModes(); }
    void vehiclePageUsesTheOneDueShade();
    void moneyPrefixKeepsItsSpace_data();
    void moneyPrefixKeepsItsSpace();
    void serviceDialogEndsAtItsNotes();
    void pushedScreensKeepTheNarrowestWidth_data();
    void pushedScreensKeepTheNarrowestWidth();
};

void TestScreenDetails::vehiclePageUsesTheOneDueShade()
{
    QFETCH(bool, dark);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    const Theme &theme = Theme::current();
    RecordScreenFixture f;
    VehicleDraft due = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    due.motDue = day(2026, 3, 24);
    due.serviceDue = day(2026, 3, 1);
    const QString dueId = await(f.repo.saveVehicle(due, std::nullopt));
    const QString noneId = await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3")), std::nullopt));

    auto *page = f.open(new VehicleDetailScreen(f.services(), dueId, {}));
    QTRY_VERIFY(page->value(QStringLiteral("motDue")));
    const QColor orange = *dueShade(DueColour::orange, theme);
    const QColor red = *dueShade(DueColour::red, theme);
    QVERIFY(page->value(QStringLiteral("motDue"))->styleSheet().contains(orange.name()));
    QVERIFY(page->value(QStringLiteral("serviceDue"))->styleSheet().contains(red.name()));
    for (const QColor &shade : {orange, red})
        QVERIFY2(contrastRatio(shade, theme.screenBackground) >= 4.5, qPrintable(shade.name()));

    auto *none = f.open(new VehicleDetailScreen(f.services(), noneId, {}));
    QTRY_VERIFY(none->noReminders());
    QVERIFY(none->noReminders()->styleSheet().contains(orange.name()));
}

void TestScreenDetails::moneyPrefixKeepsItsSpace_data()
{
    // Every money field shows its sign in the same place.
    QTest::addColumn<bool>("vehicleForm");
    QTest::newRow("insurance form") << false;
    QTest::newRow("vehicle form") << true;
}

void TestScreenDetails::moneyPrefixKeepsItsSpace()
{
    QFETCH(bool, vehicleForm);
    RecordScreenFixture f;
    await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")), std::nullopt));
    QLineEdit *cost = nullptr;
    if (vehicleForm) {
        auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
        for (auto *edit : screen->findChildren<QLineEdit *>())
            if (edit->accessibleName() == QStringLiteral("Purchase price"))
                cost = edit;
    } else {
        cost = f.open(new InsuranceEditScreen(f.services(), std::nullopt))->costEdit();
    }
    QVERIFY(cost);
    QTRY_VERIFY(cost->isVisible());
    cost->setText(QStringLiteral("543.21"));
    cost->setCursorPosition(0);
    auto *prefix = cost->findChild<QLabel *>(QStringLiteral("prefix"));
    QVERIFY(prefix);
    const QString sign = f.preferences.currency.sign();
    QCOMPARE(prefix->text(), sign + u' ');
    // The amount starts a space after the sign, not against it.
    // Where the cursor stands before the first character (its rectangle is centred on it).
    const int textStart = cost->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const QFontMetrics metrics(prefix->font());
    const int signEnd = prefix->x() + metrics.horizontalAdvance(sign);
    QVERIFY2(textStart - signEnd >= metrics.horizontalAdvance(u' '),
             qPrintable(QStringLiteral("the amount starts %1 px after the sign").arg(textStart - signEnd)));
}

void TestScreenDetails::serviceDialogEndsAtItsNotes()
{
    RecordScreenFixture f;
    f.window.resize(1000, 900);
    auto *dialog = new ServiceRecordDialog(f.services(), &f.window);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QPlainTextEdit *notes = dialog->notesEdit();
    const int notesBottom = notes->mapTo(dialog, QPoint(0, notes->height())).y();
    const int buttonsTop = dialog->saveButton()->mapTo(dialog, QPoint(0, 0)).y();
    // Only the gap between the form and its buttons, no empty band.
    QVERIFY2(buttonsTop - notesBottom <= 40, qPrintable(QStringLiteral("%1 px").arg(buttonsTop - notesBottom)));
    dialog->reject();
}

QTEST_MAIN(TestScreenDetails)
void TestScreenDetails::pushedScreensKeepTheNarrowestWidth_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *name : {"vehicle form", "vehicle page", "insurance", "garages", "garage form", "locations", "location form"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

namespace {
// As narrow as the window goes: each narrowing may change what the window holds (the shell
// trades its rail for the bottom bar), so narrow again until the width holds.
int narrowest(QWidget &window)
{
    for (int before = -1; before != window.width();) {
        before = window.width();
        window.resize(1, window.height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return window.width();
}
} // namespace

void TestScreenDetails::pushedScreensKeepTheNarrowestWidth()
{
    QFETCH(QString, screen);
    RecordScreenFixture f;
    const QString id = await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")), std::nullopt));
    f.stack->resetTo(new AppShell(f.services(), [] {}, [](bool) -> QCoro::Task<void> { co_return; }));
    settle(*f.db);
    f.window.resize(1400, 800);
    const int shellNarrowest = narrowest(f.window);
    QVERIFY(shellNarrowest < AppShell::railMinimumWidth);

    // The screen is pushed over the shell while the window is wide, as it is opened.
    f.window.resize(1400, 800);
    QWidget *pushed = nullptr;
    if (screen == QLatin1String("vehicle form"))
        pushed = new VehicleEditScreen(f.services(), std::nullopt);
    else if (screen == QLatin1String("vehicle page"))
        pushed = new VehicleDetailScreen(f.services(), id, {});
    else if (screen == QLatin1String("insurance"))
        pushed = new InsuranceEditScreen(f.services(), std::nullopt);
    else if (screen == QLatin1String("garages"))
        pushed = new GarageScreen(f.services());
    else if (screen == QLatin1String("garage form"))
        pushed = new GarageEditScreen(f.services(), std::nullopt);
    else if (screen == QLatin1String("locations"))
        pushed = new LocationScreen(f.services());
    else
        pushed = new LocationEditScreen(f.services(), std::nullopt);
    f.open(pushed);
    QTRY_VERIFY(pushed->isVisible());
    // The hidden shell holds the window no wider than it does on top; a pushed screen
    // wider than that at its narrowest keeps its own width, so nothing of it is cut.
    const int expected = std::max(shellNarrowest, pushed->minimumSizeHint().width());
    QCOMPARE(narrowest(f.window), expected);
    QVERIFY(pushed->minimumSizeHint().width() <= pushed->width());
    f.stack->pop();
    QTRY_VERIFY(f.stack->top()->isVisible());
    QCOMPARE(f.window.width(), expected);
    QVERIFY(f.stack->top()->minimumSizeHint().width() <= f.stack->top()->width());
}

#include "tst_screen_details.moc"
