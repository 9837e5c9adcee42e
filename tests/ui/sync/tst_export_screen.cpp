/*
 * Tests the export screen by pushing it onto a ScreenStack with a fixture repository, a fixed
 * clock, EUR and km preferences, a fake save-location picker and a temporary output folder. Each
 * test seeds records, either through addRecords or its own drafts, then calls show() to build a
 * fresh screen. It then presses a row in one of two ways: exportTo makes the picker answer as soon
 * as it is asked, while pressAndWaitForDialog leaves the dialog open so the test can look at the
 * busy state and answer later. Outcomes are checked through the screen's message, the requests the
 * picker recorded, and files read back with the export reader. init and cleanup build and tear
 * down the fixture, parts, stack and folder in an order where nothing outlives what it was built
 * from.
 */
#include "ui/sync/export_screen.h"
#include "ui/records/insurance_edit_screen.h"

#include "core/currency.h"
#include "frame/preferences/app_preferences.h"
#include "support/fake_platform.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "support/test_files.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/list_row.h"
#include "ui/common/progress_ring.h"
#include "ui/common/screen_stack.h"
#include "ui/shell/more_screen.h"

#include "support/export_reader.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace peld;
using namespace peld::test;

// Registers the enum so QTest::addColumn<ExportKind> and QFETCH can store it in data rows.
Q_DECLARE_METATYPE(peld::ExportKind)

class TestExportScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheRowsInOrder();
    void savesEachFileWhereTheOwnerChooses_data();
    void savesEachFileWhereTheOwnerChooses();
    void rowsWaitWhileTheDialogIsOpen();
    void cancellingWritesNothing_data();
    void cancellingWritesNothing();
    void calendarSaysHowManyEvents();
    void nothingDueOpensNoDialog();
    void proposesTheDayTheRowWasPressed();
    void failuresSayWhy_data();
    void failuresSayWhy();
    void savingAgainReplacesTheFile();
    void closingTheScreenMidwayIsSafe();
    void moreOpensTheScreen();

private:
    // The records, clock, settings and save dialog of the fixture.
    ShellServices services();
    // Builds a new stack with a blank root under the export screen, so the screen is pushed and
    // can later be popped. Any stack from an earlier call in the same test is replaced.
    ExportScreen *show();
    // Presses the row and waits for the dialog.
    void pressAndWaitForDialog(ExportKind kind);
    // Presses the row, answers the dialog with `path` and waits for the outcome.
    QString exportTo(ExportKind kind, const std::optional<QString> &path);
    // Seeds two vehicles: an owned Ford with its MOT due today, tax due yesterday and service due
    // in October, and a sold Audi. It also adds a policy, one fuel record on the Ford, one on a
    // vehicle id that was never saved, and one service record. The counts in the data rows come
    // from these records.
    void addRecords();

    // Owns the repository, clock and database. live_ is built from it, so live_ must be destroyed
    // first.
    std::unique_ptr<RepositoryFixture> fixture_;
    std::unique_ptr<ShellPartsFixture> live_;
    // Every file a test writes goes here. The folder and its contents go away when the pointer is
    // reset.
    std::unique_ptr<QTemporaryDir> out_;
    std::unique_ptr<AppPreferences> preferences_;
    FakePlatform platform_;
    std::unique_ptr<ScreenStack> stack_;
    // A QPointer, so tests can see the screen deleted after it is popped.
    QPointer<ExportScreen> screen_;
    // Set by addRecords and used for the Ford's policy, fuel and service records.
    QString fordId_;
};

void TestExportScreen::init()
{
    fixture_ = std::make_unique<RepositoryFixture>();
    // With today fixed at 14 March 2026, proposed names end in 20260314. A due date of the 14th
    // counts as upcoming and one of the 13th does not.
    fixture_->clock.setLocalToday(QDate(2026, 3, 14));
    live_ = std::make_unique<ShellPartsFixture>(*fixture_);
    out_ = std::make_unique<QTemporaryDir>();
    QVERIFY(out_->isValid());
    preferences_ = std::make_unique<AppPreferences>();
    preferences_->currency.set(currencyFromCode(QStringLiteral("EUR")));
    preferences_->distance.set(DistanceUnit::km);
    // The test object lives across all tests, so the picker is replaced here to drop the requests,
    // parents and answers of the previous test.
    platform_.saveLocationPicker = FakeSaveLocationPicker();
}

void TestExportScreen::cleanup()
{
    // The stack, and with it any screen, goes before the parts and repository it was given. The
    // database is settled while the fixture still exists. live_ is released before fixture_
    // because it holds onto it.
    stack_.reset();
    settle(*fixture_->db);
    live_.reset();
    fixture_.reset();
}

ShellServices TestExportScreen::services()
{
    // openInsuranceForVehicle comes from the insurance edit screen and is handed over as the
    // insurance opener.
    return ShellServices(fixture_->repo, fixture_->clock, *preferences_, platform_.pickers(), live_->parts(),
                         &openInsuranceForVehicle);
}

ExportScreen *TestExportScreen::show()
{
    const ShellServices services = this->services();
    stack_ = std::make_unique<ScreenStack>();
    stack_->resetTo(new QWidget);
    screen_ = new ExportScreen(services);
    stack_->push(screen_);
    stack_->resize(800, 900);
    stack_->show();
    return screen_;
}

void TestExportScreen::addRecords()
{
    VehicleDraft ford = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    ford.motDue = day(2026, 3, 14);
    ford.taxDue = day(2026, 3, 13);
    ford.serviceDue = day(2026, 10, 1);
    fordId_ = await(fixture_->repo.saveVehicle(ford, std::nullopt));
    VehicleDraft sold = vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3"));
    sold.owned = false;
    sold.motDue = day(2026, 5, 1);
    await(fixture_->repo.saveVehicle(sold, std::nullopt));
    await(fixture_->repo.saveInsurancePolicy(policyDraft(fordId_, day(2025, 6, 1), day(2026, 5, 31)), std::nullopt));
    FuelRecordDraft fuel{day(2026, 1, 5), QStringLiteral("Fuel"), 10000, 45, 6120, true, QStringLiteral("=Shell")};
    await(fixture_->repo.addFuelRecord(fordId_, fuel));
    await(fixture_->repo.addFuelRecord(QStringLiteral("deleted-vehicle"), fuel));
    await(fixture_->repo.addServiceRecord(fordId_, ServiceRecordDraft{day(2026, 2, 1), 11000, 18950, {}, {}, {}}));
}

void TestExportScreen::pressAndWaitForDialog(ExportKind kind)
{
    // Sends a real mouse click, unlike exportTo. The timeout is long because the records are read
    // before the dialog appears.
    QTest::mouseClick(screen_->row(kind), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(platform_.saveLocationPicker.isAsking(), 20000);
}

QString TestExportScreen::exportTo(ExportKind kind, const std::optional<QString> &path)
{
    // Set before the click so the picker replies the moment it is asked; nullopt replies as a
    // cancel.
    platform_.saveLocationPicker.answerAtOnce = path;
    screen_->row(kind)->click();
    // Returns a marker instead of failing, so the caller's QCOMPARE prints what went wrong.
    if (!QTest::qWaitFor([this] { return !screen_->isBusy(); }, 20000))
        return QStringLiteral("(still busy)");
    return screen_->message();
}

void TestExportScreen::showsTheRowsInOrder()
{
    show();
    QCOMPARE(screen_->appBar()->title(), QStringLiteral("Export"));
    QStringList titles;
    QStringList subtitles;
    for (ListRow *row : screen_->rows()) {
        titles << row->title();
        subtitles << row->subtitle();
        QCOMPARE(row->mark(), ListRow::Mark::download);
        QVERIFY(row->isEnabled());
        QCOMPARE(row->accessibleName(), row->title());
    }
    QCOMPARE(titles, (QStringList{"Vehicles", "Fuel and charging", "Service history", "Insurance policies",
                                  "Due dates calendar (.ics)"}));
    QCOMPARE(subtitles, (QStringList{"Details and due dates for every vehicle",
                                     "Every fill-up and charge, with odometer and cost",
                                     "Every service with date, odometer, garage and cost",
                                     "Every policy with dates, cost and claims contacts", "Owned vehicles only"}));
    // Collects the visible, non-empty labels that do not belong to a row, which are the section
    // headings. This is what lets the check below verify that the CSV heading comes before the
    // Calendar heading.
    QStringList texts;
    for (QLabel *label : screen_->findChildren<QLabel *>())
        if (label->isVisible() && !qobject_cast<ListRow *>(label->parentWidget()) && !label->text().isEmpty())
            texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Spreadsheets (CSV)")));
    QVERIFY(texts.contains(QStringLiteral("Calendar")));
    QVERIFY(texts.indexOf(QStringLiteral("Spreadsheets (CSV)")) < texts.indexOf(QStringLiteral("Calendar")));
    // Before any export, neither the progress ring nor the message shows.
    QVERIFY(!screen_->progress()->isVisible());
    QVERIFY(!screen_->messageLabel()->isVisible());
}

void TestExportScreen::savesEachFileWhereTheOwnerChooses_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("headerPart");
    // Vehicles counts the Ford and the sold Audi. Fuel counts the Ford's record and the one on the
    // unsaved vehicle id. The date in each name comes from the fixed clock.
    QTest::newRow("vehicles") << ExportKind::vehicles << "PELD-vehicles-20260314.csv" << "CSV" << 2
                              << "Purchase price (EUR)";
    QTest::newRow("fuel") << ExportKind::fuel << "PELD-fuel-20260314.csv" << "CSV" << 2 << "Odometer (km)";
    QTest::newRow("services") << ExportKind::services << "PELD-service-20260314.csv" << "CSV" << 1 << "Cost (EUR)";
    QTest::newRow("insurance") << ExportKind::insurance << "PELD-insurance-20260314.csv" << "CSV" << 1
                               << "Annual cost (EUR)";
    // The MOT due today, the service, and the insurance renewal from the policy.
    QTest::newRow("calendar") << ExportKind::dueDates << "PELD-due-dates-20260314.ics" << "ICS" << 3 << "";
}

// Each row reads the records in the database, asks with the proposed name and one file
// type, and writes a file that its reader takes: the spreadsheets with a byte order mark
// and the owner's currency and unit, the calendar without one.
void TestExportScreen::savesEachFileWhereTheOwnerChooses()
{
    QFETCH(ExportKind, kind);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(int, records);
    QFETCH(QString, headerPart);
    addRecords();
    show();

    const QString path = out_->filePath(name);
    const QString message = exportTo(kind, path);
    // Exactly one dialog per press.
    QCOMPARE(platform_.saveLocationPicker.requests.size(), 1);
    QCOMPARE(platform_.saveLocationPicker.requests[0].proposedName, name);
    QCOMPARE(platform_.saveLocationPicker.requests[0].typeLabel, label);
    QCOMPARE(platform_.saveLocationPicker.requests[0].extension, name.section(QLatin1Char('.'), -1));
    // The dialog is parented to the screen's window.
    QCOMPARE(platform_.saveLocationPicker.parents[0].data(), screen_->window());

    const QByteArray bytes = readFile(path);
    QString problem;
    if (kind == ExportKind::dueDates) {
        QCOMPARE(message, QStringLiteral("Saved to %1 (%2 events)").arg(path).arg(records));
        // The calendar has no UTF-8 byte order mark; the spreadsheets checked below do.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        const QJsonObject read = readBack(QStringLiteral("ics"), path, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(read["events"].toArray().size(), records);
        return;
    }
    QCOMPARE(message, QStringLiteral("Saved to %1").arg(path));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QJsonArray rows = readBack(QStringLiteral("csv"), path, &problem)["rows"].toArray();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // One extra row for the header.
    QCOMPARE(rows.size(), records + 1);
    QStringList header;
    for (const QJsonValue &cell : rows[0].toArray())
        header << cell.toString();
    QVERIFY2(header.contains(headerPart), qPrintable(header.join(QLatin1Char('|'))));
}

void TestExportScreen::rowsWaitWhileTheDialogIsOpen()
{
    addRecords();
    show();
    // A cancelled export first, so an earlier outcome message exists when the next export starts.
    exportTo(ExportKind::fuel, std::nullopt);
    QCOMPARE(screen_->message(), QStringLiteral("Cancelled."));
    // Cleared so the next dialog stays open until the test answers it.
    platform_.saveLocationPicker.answerAtOnce.reset();

    // Focus is placed on this row so the last check can see it return there.
    screen_->row(ExportKind::services)->setFocus();
    pressAndWaitForDialog(ExportKind::services);
    QVERIFY(screen_->isBusy());
    for (ListRow *row : screen_->rows())
        QVERIFY(!row->isEnabled());
    QVERIFY(screen_->progress()->isVisible());
    // The last outcome went when this export started.
    QVERIFY(!screen_->messageLabel()->isVisible());
    // A second press while busy starts nothing.
    screen_->runExport(ExportKind::vehicles);
    // Still 2, the cancelled fuel request and this one, so the busy press asked for nothing.
    QCOMPARE(platform_.saveLocationPicker.requests.size(), 2);

    // A baseline, so only the announcement for this outcome is counted.
    const int said = announcementsOf(screen_->messageLabel());
    platform_.saveLocationPicker.answer(out_->filePath(QStringLiteral("s.csv")));
    QTRY_VERIFY_WITH_TIMEOUT(!screen_->isBusy(), 20000);
    // The outcome is said as it shows.
    QCOMPARE(announcementsOf(screen_->messageLabel()), said + 1);
    for (ListRow *row : screen_->rows())
        QVERIFY(row->isEnabled());
    QVERIFY(!screen_->progress()->isVisible());
    QVERIFY(screen_->messageLabel()->isVisible());
    QVERIFY(screen_->messageLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(screen_->messageLabel()->textFormat(), Qt::PlainText);
    // The keyboard is back on the row that was pressed.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen_->row(ExportKind::services)));
}

void TestExportScreen::cancellingWritesNothing_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::newRow("spreadsheet") << ExportKind::vehicles;
    QTest::newRow("calendar") << ExportKind::dueDates;
}

void TestExportScreen::cancellingWritesNothing()
{
    QFETCH(ExportKind, kind);
    addRecords();
    show();
    QCOMPARE(exportTo(kind, std::nullopt), QStringLiteral("Cancelled."));
    QCOMPARE(platform_.saveLocationPicker.requests.size(), 1);
    // Cancelling leaves the output folder empty for both file kinds.
    QVERIFY(QDir(out_->path()).isEmpty());
}

void TestExportScreen::calendarSaysHowManyEvents()
{
    // Three different dues on one owned vehicle, all in the future, each become an event.
    VehicleDraft three = vehicleDraft(QStringLiteral("Mini"), QStringLiteral("Cooper"));
    three.motDue = day(2026, 4, 1);
    three.taxDue = day(2026, 4, 2);
    three.insuranceDue = day(2026, 4, 3);
    await(fixture_->repo.saveVehicle(three, std::nullopt));
    show();
    const QString path = out_->filePath(QStringLiteral("cal.ics"));
    QCOMPARE(exportTo(ExportKind::dueDates, path), QStringLiteral("Saved to %1 (3 events)").arg(path));
}

void TestExportScreen::nothingDueOpensNoDialog()
{
    // A sold vehicle's MOT and an MOT due yesterday are both left out, so there are no events to
    // save.
    VehicleDraft sold = vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3"));
    sold.owned = false;
    sold.motDue = day(2026, 5, 1);
    await(fixture_->repo.saveVehicle(sold, std::nullopt));
    VehicleDraft past = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Ka"));
    past.motDue = day(2026, 3, 13);
    await(fixture_->repo.saveVehicle(past, std::nullopt));
    show();
    QCOMPARE(exportTo(ExportKind::dueDates, out_->filePath(QStringLiteral("x.ics"))),
             QStringLiteral("No upcoming due dates to export."));
    // The screen reports the empty case without ever asking for a place.
    QVERIFY(platform_.saveLocationPicker.requests.isEmpty());
}

// Pressed a second before local midnight: the name keeps that day, however long the
// reading takes.
void TestExportScreen::proposesTheDayTheRowWasPressed()
{
    fixture_->clock.setLocalToday(QDate(2026, 12, 14));
    show();
    screen_->row(ExportKind::vehicles)->click();
    // The clock moves on after the press but before the dialog.
    fixture_->clock.setLocalToday(QDate(2026, 12, 15));
    QTRY_VERIFY_WITH_TIMEOUT(platform_.saveLocationPicker.isAsking(), 20000);
    // The name still carries the day of the press.
    QCOMPARE(platform_.saveLocationPicker.requests[0].proposedName, QStringLiteral("PELD-vehicles-20261214.csv"));
    // Cancels so the screen is not left busy when cleanup runs.
    platform_.saveLocationPicker.answer(std::nullopt);
}

void TestExportScreen::failuresSayWhy_data()
{
    QTest::addColumn<bool>("pickerFails");
    // This case answers with a path inside a folder that does not exist; the other case has the
    // picker itself fail.
    QTest::newRow("folder missing") << false;
    QTest::newRow("no dialog") << true;
}

void TestExportScreen::failuresSayWhy()
{
    QFETCH(bool, pickerFails);
    show();
    pressAndWaitForDialog(ExportKind::insurance);
    if (pickerFails)
        platform_.saveLocationPicker.fail(QStringLiteral("No file dialog could be shown."));
    else
        platform_.saveLocationPicker.answer(out_->filePath(QStringLiteral("missing/folder/x.csv")));
    QTRY_VERIFY_WITH_TIMEOUT(!screen_->isBusy(), 20000);
    const QString message = screen_->message();
    QVERIFY2(message.startsWith(QLatin1String("Could not export: ")), qPrintable(message));
    if (pickerFails)
        QCOMPARE(message, QStringLiteral("Could not export: No file dialog could be shown."));
    else
        QVERIFY2(message.size() > QStringLiteral("Could not export: ").size() + 10, qPrintable(message));
    for (ListRow *row : screen_->rows())
        QVERIFY(row->isEnabled());
    // The failed write leaves no missing folder behind.
    QVERIFY(!QFileInfo::exists(out_->filePath(QStringLiteral("missing"))));
}

void TestExportScreen::savingAgainReplacesTheFile()
{
    const QString path = out_->filePath(QStringLiteral("v.csv"));
    // A larger file already sits at the chosen path.
    writeFile(path, QByteArray(5000, 'x'));
    addRecords();
    show();
    QCOMPARE(exportTo(ExportKind::vehicles, path), QStringLiteral("Saved to %1").arg(path));
    const QByteArray bytes = readFile(path);
    // The new content starts with the byte order mark and the vehicle header.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "Type,Make,Model,"));
    // None of the old bytes remain.
    QVERIFY(!bytes.contains("xxxx"));
    // Hidden files are included, so the save leaves nothing beside v.csv.
    QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("v.csv")});
}

// The screen can go (the owner leaves, the app locks) while the records are read or the
// dialog is open; nothing is called on it afterwards.
void TestExportScreen::closingTheScreenMidwayIsSafe()
{
    addRecords();
    show();
    screen_->row(ExportKind::fuel)->click();
    // Popped while the records are still being read.
    stack_->pop();
    QTRY_VERIFY(!screen_);
    settle(*fixture_->db);
    // No dialog is opened for a screen that is gone.
    QVERIFY(platform_.saveLocationPicker.requests.isEmpty());

    show();
    pressAndWaitForDialog(ExportKind::services);
    // Popped while the dialog is open; the answer comes in after the screen is deleted.
    stack_->pop();
    QTRY_VERIFY(!screen_);
    const QString path = out_->filePath(QStringLiteral("late.csv"));
    platform_.saveLocationPicker.answer(path);
    settle(*fixture_->db);
    // The owner chose the place before the screen went; the file is written all the same.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 20000);
}

void TestExportScreen::moreOpensTheScreen()
{
    const ShellServices services = this->services();
    stack_ = std::make_unique<ScreenStack>();
    // The More screen starts with an empty second argument.
    auto *more = new MoreScreen(services, {});
    stack_->resetTo(more);
    stack_->show();
    // Export is expected as the fifth row.
    ListRow *row = more->rows().at(4);
    QCOMPARE(row->title(), QStringLiteral("Export"));
    row->click();
    // Pressing it pushes an ExportScreen onto the stack.
    QVERIFY(qobject_cast<ExportScreen *>(stack_->top()));
}

// Creates the application and runs each private slot with init before it and cleanup after it. The
// moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestExportScreen)
#include "tst_export_screen.moc"
