// The Reports destination over a real database: its controls, their clearing rules, the
// preview's two table forms, a toggle changing only its column, and printing through a
// stand-in dialog.

#include "reports/report_pdf.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "support/sample_records.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "support/recording_print_dialog.h"
#include "support/shown_notice.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/report_section_model.h"
#include "ui/reports/report_table.h"
#include "ui/reports/reports_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAccessible>
#include <QApplication>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace peld;
using namespace peld::test;

namespace {

int indexOfText(QComboBox *box, const QString &text) { return box->findText(text); }

void choose(QComboBox *box, const QString &text)
{
    const int i = indexOfText(box, text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

} // namespace

class TestReportsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void waitsForTheVehicles();
    void kindSwitchShowsAndClears();
    void ownedOffersSoldVehicles();
    void periodKeepsTheVehicleAndTypeClearsIt();
    void defaultsChangeResets();
    void unitChangeRebuilds();
    void gridFromNinehundred_data();
    void gridFromNinehundred();
    void includeCostsChangesOnlyItsColumn();
    void controlsKeepTheirWidths_data();
    void controlsKeepTheirWidths();
    void printsTheShownReport_data();
    void printsTheShownReport();
    void failedPrintShowsNotice();
    void anEmptyReportIsOneStopThatSaysSo_data();
    void anEmptyReportIsOneStopThatSaysSo();

private:
    void addVehicles();
    ReportsScreen::Services services();
    void open();
    void settleScreen();

    std::unique_ptr<RepositoryFixture> fx_;
    std::unique_ptr<ShellPartsFixture> live_;
    std::unique_ptr<AppPreferences> preferences_;
    LastFolders lastFolders_{QDir::tempPath()};
    std::shared_ptr<RecordingPrintDialog> dialog_;
    std::unique_ptr<ReportsScreen> screen_;
};

void TestReportsScreen::init()
{
    fx_ = std::make_unique<RepositoryFixture>();
    live_ = std::make_unique<ShellPartsFixture>(*fx_);
    preferences_ = std::make_unique<AppPreferences>();
    dialog_ = std::make_shared<RecordingPrintDialog>();
}

void TestReportsScreen::cleanup()
{
    screen_.reset();
    live_.reset();
    fx_.reset();
}

void TestReportsScreen::addVehicles()
{
    Vehicle audi = costVehicle("a", "Audi", "A3");
    audi.motDue = day(2026, 1, 1); // overdue on 14 Mar 2026
    Vehicle bmw = costVehicle("b", "BMW", "X1");
    bmw.vehicleType = QStringLiteral("Motorcycle");
    Vehicle sold = costVehicle("c", "Citroen", "C1");
    sold.owned = false;
    for (Vehicle &v : std::vector<Vehicle>{audi, bmw, sold}) {
        v.createdAt = v.updatedAt = fx_->now();
        try {
            await(fx_->db->insert(fx_->db->vehicles(), v));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
}

ReportsScreen::Services TestReportsScreen::services()
{
    ReportsScreen::Services s{
        .repository = fx_->repo,
        .clock = fx_->clock,
        .preferences = *preferences_,
        .lastFolders = lastFolders_,
        .vehicleTypeService = live_->vehicleTypes};
    s.printDialog = dialog_;
    return s;
}

void TestReportsScreen::open()
{
    screen_ = std::make_unique<ReportsScreen>(services(), LockAction());
    screen_->resize(1200, 800);
    screen_->show();
    settleScreen();
}

void TestReportsScreen::settleScreen()
{
    settle(*fx_->db);
    QTRY_VERIFY(screen_->hasReport() && !screen_->isUpdating());
    QCoreApplication::processEvents();
}

void TestReportsScreen::waitsForTheVehicles()
{
    ReportsScreen screen(services(), LockAction());
    QVERIFY(!screen.printButton()->isEnabled());
    QVERIFY(!screen.hasReport());
    screen.show();
    QTRY_VERIFY(screen.hasReport());
    QVERIFY(screen.printButton()->isEnabled());
}

void TestReportsScreen::kindSwitchShowsAndClears()
{
    addVehicles();
    open();
    QVERIFY(!screen_->ownedBox()->isVisibleTo(screen_.get()));
    choose(screen_->reportBox(), QStringLiteral("Running costs by vehicle"));
    settleScreen();
    QVERIFY(screen_->ownedBox()->isVisibleTo(screen_.get()));
    QVERIFY(screen_->vehicleBox()->isVisibleTo(screen_.get()));
    QVERIFY(screen_->periodBox()->isVisibleTo(screen_.get()));
    QVERIFY(!screen_->policiesBox()->isVisibleTo(screen_.get()));

    screen_->ownedBox()->click();
    choose(screen_->vehicleBox(), QStringLiteral("Audi A3 (AB12 CDE)"));
    settleScreen();
    QCOMPARE(screen_->chosenVehicle(), std::optional<QString>(QStringLiteral("a")));

    choose(screen_->reportBox(), QStringLiteral("MOT due by vehicle"));
    settleScreen();
    QVERIFY(!screen_->ownedBox()->isVisibleTo(screen_.get()));
    QVERIFY(!screen_->vehicleBox()->isVisibleTo(screen_.get()));
    QVERIFY(!screen_->periodBox()->isVisibleTo(screen_.get()));
    QCOMPARE(screen_->chosenVehicle(), std::nullopt);
    // Owned vehicles only, although "Owned" is unticked.
    const ReportData &mot = screen_->report();
    QString cells;
    for (const ReportSection &s : mot.sections)
        for (const QStringList &row : s.rows)
            cells += row.join('|') + '\n';
    QVERIFY2(cells.contains("Audi") && cells.contains("BMW") && !cells.contains("Citroen"), qPrintable(cells));
}

void TestReportsScreen::ownedOffersSoldVehicles()
{
    addVehicles();
    open();
    choose(screen_->reportBox(), QStringLiteral("Vehicle summary"));
    settleScreen();
    QCOMPARE(indexOfText(screen_->vehicleBox(), QStringLiteral("Citroen C1 (AB12 CDE)")), -1);
    screen_->ownedBox()->click();
    settleScreen();
    QVERIFY(indexOfText(screen_->vehicleBox(), QStringLiteral("Citroen C1 (AB12 CDE)")) > 0);
    QCOMPARE(screen_->report().subtitle.contains(QStringLiteral("Owned and previously owned vehicles")), true);
}

void TestReportsScreen::periodKeepsTheVehicleAndTypeClearsIt()
{
    addVehicles();
    open();
    choose(screen_->reportBox(), QStringLiteral("Running costs by vehicle"));
    settleScreen();
    choose(screen_->vehicleBox(), QStringLiteral("BMW X1 (AB12 CDE)"));
    choose(screen_->periodBox(), QStringLiteral("All time"));
    settleScreen();
    QCOMPARE(screen_->chosenVehicle(), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(screen_->vehicleBox()->currentText(), QStringLiteral("BMW X1 (AB12 CDE)"));
    choose(screen_->typeBox(), QStringLiteral("Motorcycle"));
    settleScreen();
    QCOMPARE(screen_->chosenVehicle(), std::nullopt);
    QCOMPARE(screen_->vehicleBox()->currentText(), QStringLiteral("All vehicles"));
    QCOMPARE(screen_->vehicleBox()->count(), 2); // "All vehicles" and the motorcycle
}

void TestReportsScreen::defaultsChangeResets()
{
    addVehicles();
    open();
    choose(screen_->reportBox(), QStringLiteral("Running costs by vehicle"));
    settleScreen();
    choose(screen_->periodBox(), QStringLiteral("All time"));
    screen_->ownedBox()->click();
    choose(screen_->vehicleBox(), QStringLiteral("Audi A3 (AB12 CDE)"));
    settleScreen();
    QVERIFY(!screen_->ownedBox()->isChecked());

    preferences_->reportDefaults.setPeriod(CostPeriod::thisYear);
    settleScreen();
    QCOMPARE(screen_->periodBox()->currentText(), QStringLiteral("This calendar year"));
    QVERIFY(screen_->ownedBox()->isChecked());
    QCOMPARE(screen_->chosenVehicle(), std::nullopt);
    QCOMPARE(screen_->vehicleBox()->currentText(), QStringLiteral("All vehicles"));
}

void TestReportsScreen::unitChangeRebuilds()
{
    addVehicles();
    open();
    choose(screen_->reportBox(), QStringLiteral("Running costs by vehicle"));
    settleScreen();
    const QString before = screen_->report().sections.first().columns.join('|');
    preferences_->distance.set(DistanceUnit::km);
    QTRY_VERIFY(screen_->report().sections.first().columns.join('|') != before);
    QVERIFY(screen_->report().sections.first().columns.join('|').contains(QStringLiteral("km")));
}

void TestReportsScreen::gridFromNinehundred_data()
{
    QTest::addColumn<int>("inner");
    QTest::addColumn<bool>("grid");
    QTest::newRow("899") << 899 << false;
    QTest::newRow("900") << 900 << true;
}

void TestReportsScreen::gridFromNinehundred()
{
    QFETCH(int, inner);
    QFETCH(bool, grid);
    addVehicles();
    InsurancePolicyRecord policy = costPolicy("a", day(2026, 1, 1), day(2027, 1, 1), 30000);
    policy.createdAt = policy.updatedAt = fx_->now();
    await(fx_->db->insert(fx_->db->insurancePolicyRecords(), policy));
    open();
    choose(screen_->reportBox(), QStringLiteral("Insurance details by vehicle"));
    settleScreen();
    ReportPreview *preview = screen_->preview();
    // Widen the window until the card is `inner` wide inside.
    screen_->resize(screen_->width() + inner - preview->cardInnerWidth(), 800);
    QTRY_COMPARE(preview->cardInnerWidth(), inner);
    QTRY_COMPARE(preview->showsGrids(), grid);
    // The sections with a policy; the others show their empty text.
    std::vector<ReportTable *> tables = preview->tables();
    std::erase_if(tables, [](ReportTable *t) { return t->isHidden(); });
    QCOMPARE(tables.size(), std::size_t(1));
    QCOMPARE(tables.front()->look(), grid ? ReportTable::Look::grid : ReportTable::Look::plain);
    // The narrow form scrolls sideways, its scroll bar in view; the grid fits the card.
    ReportTable *table = tables.front();
    const bool scrolls = table->horizontalScrollBar()->maximum() > 0;
    QCOMPARE(scrolls, !grid);
    QTRY_COMPARE(table->sidewaysBar() && table->sidewaysBar()->isVisible(), scrolls);
}

void TestReportsScreen::includeCostsChangesOnlyItsColumn()
{
    addVehicles();
    for (int i = 0; i < 30; ++i) {
        ServiceRecord s = costService("a", day(2025, 1, 1).addDays(i), 10000 + i, 20000 + i * 100);
        s.notes = QStringLiteral("Oil and filter, visit %1").arg(i);
        s.createdAt = s.updatedAt = fx_->now();
        await(fx_->db->insert(fx_->db->serviceRecords(), s));
    }
    open();
    choose(screen_->reportBox(), QStringLiteral("Service history by vehicle"));
    settleScreen();
    std::vector<ReportTable *> tables = screen_->preview()->tables();
    QCOMPARE(tables.size(), std::size_t(1));
    ReportTable *table = tables.front();
    ReportSectionModel *model = table->sectionModel();
    QCOMPARE(model->rowCount(), 30);
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(model->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Cost"));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::columnsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::columnsInserted);
    QSignalSpy rowChanges(model, &QAbstractItemModel::rowsRemoved);

    screen_->includeCostsBox()->click();
    settleScreen();
    QCOMPARE(screen_->preview()->tables(), tables); // the same table, not a new one
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 4);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(rowChanges.size(), 0);
    QVERIFY(screen_->report().subtitle.contains(QStringLiteral("Costs: Not included")));

    screen_->includeCostsBox()->click();
    settleScreen();
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(model->data(model->index(0, 4), Qt::DisplayRole).toString(), screen_->report().sections[0].rows[0][4]);
}

void TestReportsScreen::controlsKeepTheirWidths_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("narrow") << 600;
    QTest::newRow("wide") << 1400;
}

void TestReportsScreen::controlsKeepTheirWidths()
{
    QFETCH(int, windowWidth);
    addVehicles();
    open();
    screen_->resize(windowWidth, 800);
    choose(screen_->reportBox(), QStringLiteral("Running costs by vehicle"));
    settleScreen();
    QCoreApplication::processEvents();
    const struct {
        QComboBox *box;
        int width;
    } fields[] = {{screen_->reportBox(), 320}, {screen_->typeBox(), 220}, {screen_->vehicleBox(), 320},
                  {screen_->periodBox(), 220}};
    for (const auto &field : fields) {
        QVERIFY(field.box->isVisible());
        QCOMPARE(field.box->width(), field.width);
        // Every choice shows whole in the field.
        const QFontMetrics metrics(field.box->font());
        for (int i = 0; i < field.box->count(); ++i)
            QVERIFY2(metrics.horizontalAdvance(field.box->itemText(i)) + 40 <= field.box->width(),
                     qPrintable(field.box->itemText(i)));
        // Inside the window, and never over another control.
        const QRect placed(field.box->mapTo(screen_.get(), QPoint(0, 0)), field.box->size());
        QVERIFY2(screen_->rect().contains(placed), qPrintable(field.box->accessibleName()));
        for (const auto &other : fields)
            if (other.box != field.box)
                QVERIFY(!placed.intersects(QRect(other.box->mapTo(screen_.get(), QPoint(0, 0)), other.box->size())));
    }
    choose(screen_->reportBox(), QStringLiteral("Insurance details by vehicle"));
    settleScreen();
    QCOMPARE(screen_->policiesBox()->width(), 160);
}

void TestReportsScreen::printsTheShownReport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("notice");
    QTest::newRow("cancelled") << int(PrintOutcome::Kind::cancelled) << QString() << QString();
    QTest::newRow("saved") << int(PrintOutcome::Kind::savedToFile) << QStringLiteral("/home/owner/Documents/mot.pdf")
                           << QStringLiteral("Saved to /home/owner/Documents/mot.pdf");
    QTest::newRow("printed") << int(PrintOutcome::Kind::sentToPrinter) << QStringLiteral("Office_LaserJet")
                             << QStringLiteral("Sent to Office_LaserJet");
    QTest::newRow("paused printer") << int(PrintOutcome::Kind::waitingAtPrinter) << QStringLiteral("Office_LaserJet")
                                    << QStringLiteral("Sent to Office_LaserJet, which is paused: the job waits there "
                                                      "until the printer is resumed.");
}

void TestReportsScreen::printsTheShownReport()
{
    QFETCH(int, kind);
    QFETCH(QString, where);
    QFETCH(QString, notice);
    addVehicles();
    open();
    dialog_->outcome = PrintOutcome{static_cast<PrintOutcome::Kind>(kind), where};
    QSignalSpy finished(screen_.get(), &ReportsScreen::printFinished);
    screen_->printButton()->click();
    QTRY_COMPARE(dialog_->printed.size(), 1);
    QCOMPARE(dialog_->printed.first().title, QStringLiteral("PELD - MOT due by vehicle"));
    // Whatever the print came to is told by the time it has finished.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(noticeText(screen_.get()), notice);
}

void TestReportsScreen::failedPrintShowsNotice()
{
    addVehicles();
    open();
    dialog_->failure = QStringLiteral("The printer is out of paper.");
    screen_->printButton()->click();
    QTRY_COMPARE(noticeText(screen_.get()), QStringLiteral("Could not print: The printer is out of paper."));
}

void TestReportsScreen::anEmptyReportIsOneStopThatSaysSo_data()
{
    QTest::addColumn<bool>("vehicles");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("MOT due") << false << "MOT due by vehicle" << "MOT due by vehicle: No vehicles match.";
    QTest::newRow("service due") << false << "Service due by vehicle"
                                 << "Service due by vehicle: No vehicles have a service due date recorded.";
    QTest::newRow("service history, no records")
        << true << "Service history by vehicle"
        << "Service history by vehicle: No service records for the selected vehicles.";
    QTest::newRow("service due, none set")
        << true << "Service due by vehicle" << "Service due by vehicle: No vehicles have a service due date recorded.";
    QTest::newRow("insurance details, no policy")
        << true << "Insurance details by vehicle"
        << "Insurance details by vehicle: Audi A3 - AB12 CDE: No current policy. BMW X1 - AB12 CDE: No current "
           "policy.";
}

void TestReportsScreen::anEmptyReportIsOneStopThatSaysSo()
{
    QFETCH(bool, vehicles);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    // Without vehicles every report is empty; with them, these have nothing to list.
    if (vehicles)
        addVehicles();
    open();
    screen_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen_.get()));
    choose(screen_->reportBox(), kind);
    settleScreen();
    // Tab from the report's drop-down once round the screen: the page is one stop, named.
    screen_->reportBox()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops;
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == screen_->reportBox() || stops.contains(now))
            break;
        stops.append(now);
    }
    int pages = 0;
    for (QWidget *stop : std::as_const(stops)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(stop);
        QVERIFY(face);
        QVERIFY2(!face->text(QAccessible::Name).isEmpty(), stop->metaObject()->className());
        if (stop == screen_->preview()) {
            ++pages;
            QCOMPARE(face->text(QAccessible::Name), said);
        }
    }
    QCOMPARE(pages, 1);
}

QTEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"
