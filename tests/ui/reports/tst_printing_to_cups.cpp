// Printing to a real CUPS server of the test's own: the owner hears "Sent to" only when a
// queue took the job (and then the queue holds the report's own pages), that the job waits
// when the printer is paused, and the print service's reason when a queue refuses the job
// or was removed while the print dialog was open; a print service that stopped, and a
// temporary folder on a full disk, are told as what they are, and no job is handed on.

#include "core/errors.h"
#include "core/task_future.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "reports/report_fonts.h"
#include "reports/report_layout.h"
#include "support/await.h"
#include "support/history_report.h"
#include "support/cups_server.h"
#include "support/full_disk.h"
#include "support/fake_print_service.h"
#include "support/poppler.h"
#include "support/repository_fixture.h"
#include "support/sample_records.h"
#include "support/settle.h"
#include "support/shell_parts_fixture.h"
#include "support/shown_notice.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/system_print_dialog.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace peld;
using namespace peld::test;

namespace {

enum class Queue { accepting, paused, rejecting, removedWhileOpen, temporaryDiskFull, serviceStopped };

} // namespace

Q_DECLARE_METATYPE(Queue)

class TestPrintingToCups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void onlyATakenJobIsSent_data();
    void onlyATakenJobIsSent();
    void theDialogsChoicesGoWithTheJob();
    void theReportsScreenSaysAFullTemporaryDisk();

private:
    CupsServer server_;
};

void TestPrintingToCups::initTestCase()
{
    const std::optional<QString> failed = server_.start();
    QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
    // Before anything of the process asks the print service.
    qputenv("CUPS_SERVER", server_.socket().toUtf8());
}

void TestPrintingToCups::cleanupTestCase() { server_.stop(); }

void TestPrintingToCups::onlyATakenJobIsSent_data()
{
    QTest::addColumn<Queue>("queue");
    QTest::addColumn<QString>("said");
    QTest::newRow("accepting") << Queue::accepting << QStringLiteral("Sent to peld-accepting");
    QTest::newRow("paused") << Queue::paused
                            << QStringLiteral("Sent to peld-paused, which is paused: the job waits there until the "
                                              "printer is resumed.");
    QTest::newRow("rejecting") << Queue::rejecting
                               << QStringLiteral("Destination \"peld-rejecting\" is not accepting jobs.");
    QTest::newRow("removed while open") << Queue::removedWhileOpen
                                        << QStringLiteral("The printer \"peld-removed\" is no longer there.");
    // Where the document for the printer is written until the queue takes it.
    QTest::newRow("temporary disk full") << Queue::temporaryDiskFull << QStringLiteral("the disk that holds %1 is full");
    // Last: the server is started again afterwards.
    QTest::newRow("service stopped") << Queue::serviceStopped
                                     << QStringLiteral("The print service of this computer is not running, so nothing "
                                                       "was sent to \"peld-service-stopped\". Start the print service "
                                                       "(CUPS) and try again.");
}

void TestPrintingToCups::onlyATakenJobIsSent()
{
    QFETCH(Queue, queue);
    QFETCH(QString, said);
    const QString name = QStringLiteral("peld-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString printer = queue == Queue::removedWhileOpen ? QStringLiteral("peld-removed") : name;
    QVERIFY2(server_.addQueue(printer), qPrintable(server_.log()));
    if (queue == Queue::paused)
        QVERIFY(server_.pause(printer));
    if (queue == Queue::rejecting)
        QVERIFY(server_.reject(printer, QStringLiteral("Out of paper")));
    const size_t jobsBefore = server_.jobs().size();
    QTemporaryDir temporary;
    const QString fullFolder = QDir(temporary.path()).filePath(QStringLiteral("tmp"));
    std::optional<FullDisk> disk;
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    if (queue == Queue::temporaryDiskFull) {
        disk.emplace(FullDisk::Kind::fullFileSystem, fullFolder);
        if (const std::optional<QString> why = disk->unavailable())
            QSKIP(qPrintable(*why));
        said = said.arg(QDir::toNativeSeparators(fullFolder));
    }

    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    const ReportFonts fonts;
    const ReportPages pages = layoutReport(historyReport(120), fonts);
    SystemPrintDialog dialog(&parent);
    QFuture<PrintOutcome> printed = toFuture(dialog.print(pages));
    QPrintDialog *shown = nullptr;
    QTRY_VERIFY((shown = parent.findChild<QPrintDialog *>()) && shown->isVisible());
    auto *printers = shown->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(printers);
    const int index = printers->findText(printer);
    QVERIFY2(index >= 0, qPrintable(printer));
    printers->setCurrentIndex(index);
    if (queue == Queue::removedWhileOpen)
        QVERIFY(server_.remove(printer));
    if (queue == Queue::serviceStopped)
        server_.stop();
    if (disk) {
        qputenv("TMPDIR", QFile::encodeName(fullFolder));
        disk->fill();
    }
    shown->accept();

    QString outcome;
    try {
        outcome = printOutcomeText(await(printed)).value_or(QStringLiteral("<nothing>"));
    } catch (const UserError &e) {
        outcome = errorText(e);
    }
    if (disk) {
        disk->release();
        if (oldTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemporary);
        // Nothing of the document is left behind.
        QCOMPARE(QDir(fullFolder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }
    if (queue == Queue::serviceStopped) {
        const std::optional<QString> failed = server_.start();
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
    }
    QCOMPARE(outcome, said);

    const std::vector<CupsServer::Job> jobs = server_.jobs();
    if (queue != Queue::accepting && queue != Queue::paused) {
        QCOMPARE(jobs.size(), jobsBefore);
        return;
    }
    QCOMPARE(jobs.size(), jobsBefore + 1);
    const CupsServer::Job &job = jobs.back();
    QCOMPARE(job.printer, printer);
    QCOMPARE(job.title, QStringLiteral("PELD - Service history by vehicle"));
    QVERIFY(job.state == IPP_JSTATE_PENDING || job.state == IPP_JSTATE_HELD);
    // The queue holds the report's pages as a PDF document.
    const QString info = poppler(QStringLiteral("pdfinfo"), {}, server_.document(job.id));
    QCOMPARE(infoField(info, QStringLiteral("Pages")), QString::number(pages.pages.size()));
}

void TestPrintingToCups::theDialogsChoicesGoWithTheJob()
{
    const QString printer = QStringLiteral("peld-choices");
    QVERIFY(server_.addQueue(printer));
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    const ReportFonts fonts;
    const ReportPages pages = layoutReport(historyReport(120), fonts);
    auto service = std::make_shared<FakePrintService>();
    service->receipt = PrintReceipt{7, false};
    SystemPrintDialog dialog(&parent, nullptr, service);
    QFuture<PrintOutcome> printed = toFuture(dialog.print(pages));
    QPrintDialog *shown = nullptr;
    QTRY_VERIFY((shown = parent.findChild<QPrintDialog *>()) && shown->isVisible());
    auto *printers = shown->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *copies = shown->findChild<QSpinBox *>(QStringLiteral("copies"));
    QVERIFY(printers && copies);
    printers->setCurrentIndex(printers->findText(printer));
    copies->setValue(2);
    shown->accept();
    QCOMPARE(await(printed), (PrintOutcome{PrintOutcome::Kind::sentToPrinter, printer}));

    QCOMPARE(service->jobs.size(), 1);
    const PrintJob &job = service->jobs.first();
    QCOMPARE(job.printer, printer);
    QCOMPARE(job.title, QStringLiteral("PELD - Service history by vehicle"));
    QVERIFY(job.options.contains(std::pair<QByteArray, QByteArray>("copies", "2")));
    QVERIFY(job.options.contains(std::pair<QByteArray, QByteArray>("media", "A4")));
    const QString info = poppler(QStringLiteral("pdfinfo"), {}, service->documents.first());
    QCOMPARE(infoField(info, QStringLiteral("Pages")), QString::number(pages.pages.size()));
    // The document the printer got is gone afterwards.
    QTRY_VERIFY(!QFile::exists(job.file));
}

// The owner's own way: the screen's print action, the system print dialog and a printer
// of the print service, while the disk of the temporary folder is full. A report of
// several pages, so the printer's engine runs out of room between them.
void TestPrintingToCups::theReportsScreenSaysAFullTemporaryDisk()
{
    const QString printer = QStringLiteral("peld-window");
    QVERIFY2(server_.addQueue(printer), qPrintable(server_.log()));
    const size_t jobsBefore = server_.jobs().size();
    QTemporaryDir temporary;
    const QString fullFolder = QDir(temporary.path()).filePath(QStringLiteral("tmp"));
    FullDisk disk(FullDisk::Kind::fullFileSystem, fullFolder);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));

    RepositoryFixture fx;
    ShellPartsFixture live(fx);
    AppPreferences preferences;
    LastFolders lastFolders(QDir::tempPath());
    for (int i = 0; i < 600; ++i) {
        Vehicle vehicle = costVehicle(QStringLiteral("v%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ford"),
                                      QStringLiteral("Focus %1").arg(i));
        vehicle.motDue = QDateTime(QDate(2026, 4, 1).addDays(i), QTime(0, 0), Qt::UTC);
        vehicle.createdAt = vehicle.updatedAt = fx.now();
        await(fx.db->insert(fx.db->vehicles(), vehicle));
    }
    ReportsScreen screen(ReportsScreen::Services{.repository = fx.repo,
                                                 .clock = fx.clock,
                                                 .preferences = preferences,
                                                 .lastFolders = lastFolders,
                                                 .vehicleTypeService = live.vehicleTypes},
                         LockAction());
    screen.resize(1200, 800);
    screen.show();
    settle(*fx.db);
    QTRY_VERIFY(screen.hasReport() && !screen.isUpdating());
    QVERIFY(screen.printButton()->isEnabled());

    QSignalSpy finished(&screen, &ReportsScreen::printFinished);
    screen.printButton()->click();
    QPrintDialog *shown = nullptr;
    QTRY_VERIFY((shown = screen.findChild<QPrintDialog *>()) && shown->isVisible());
    auto *printers = shown->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(printers);
    printers->setCurrentIndex(printers->findText(printer));
    QCOMPARE(printers->currentText(), printer);
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(fullFolder));
    disk.fill();
    shown->accept();
    QTRY_COMPARE(finished.size(), 1);
    const QString said = noticeText(&screen);
    disk.release();
    if (oldTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemporary);

    QCOMPARE(said, QStringLiteral("Could not print: the disk that holds %1 is full").arg(QDir::toNativeSeparators(fullFolder)));
    QCOMPARE(server_.jobs().size(), jobsBefore);
    QCOMPARE(QDir(fullFolder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestPrintingToCups)
#include "tst_printing_to_cups.moc"
