// The platform's print dialog on real widgets: a PDF file chosen in it gets exactly the
// report writer's document (read back with poppler), the file offered starts in the
// folder last used for PDFs, and a cancelled dialog writes nothing.

#include "core/settings_store.h"
#include "core/task_future.h"
#include "reports/report_fonts.h"
#include "reports/report_layout.h"
#include "frame/preferences/last_folders.h"
#include "support/await.h"
#include "support/history_report.h"
#include "support/poppler.h"
#include "ui/reports/system_print_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QtTest>

using namespace peld;
using namespace peld::test;

namespace {

namespace g = report_geometry;

} // namespace

class TestSystemPrintDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pdfFileIsTheReportWritersDocument();
    void cancelledWritesNothing();
    void offersTheFolderLastUsed();
    void proposedNamesAreFileNames_data();
    void proposedNamesAreFileNames();
    void longTitlesGiveNamesTheFileSystemTakes_data();
    void longTitlesGiveNamesTheFileSystemTakes();

private:
    QPrintDialog *shownDialog() const { return parent_ ? parent_->findChild<QPrintDialog *>() : nullptr; }
    QString path(const QString &relative) const { return QDir(dir_->path()).filePath(relative); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<LastFolders> folders_;
    std::unique_ptr<QWidget> parent_;
};

void TestSystemPrintDialog::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("documents")));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("pdfs")));
    store_ = std::make_unique<SettingsStore>(path(QStringLiteral("settings.json")));
    folders_ = std::make_unique<LastFolders>(path(QStringLiteral("documents")), store_.get());
    parent_ = std::make_unique<QWidget>();
    parent_->resize(800, 600);
    parent_->show();
}

void TestSystemPrintDialog::cleanup()
{
    parent_.reset();
    folders_.reset();
    store_.reset();
    dir_.reset();
}

void TestSystemPrintDialog::pdfFileIsTheReportWritersDocument()
{
    const ReportFonts fonts;
    const ReportPages pages = layoutReport(historyReport(120), fonts);
    QVERIFY(pages.pages.size() >= 2);
    SystemPrintDialog dialog(parent_.get(), folders_.get());
    QFuture<PrintOutcome> printed = toFuture(dialog.print(pages));
    QTRY_VERIFY(shownDialog() && shownDialog()->isVisible());
    QPrintDialog *shown = shownDialog();
    auto *printers = shown->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *file = shown->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(printers && file);
    printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)"
    const QString target = path(QStringLiteral("pdfs/history.pdf"));
    file->setText(target);
    shown->accept();
    const PrintOutcome outcome = await(printed);
    QCOMPARE(outcome, (PrintOutcome{PrintOutcome::Kind::savedToFile, target}));
    QCOMPARE(printOutcomeText(outcome), std::optional<QString>(QStringLiteral("Saved to ") + target));

    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QString info = poppler(QStringLiteral("pdfinfo"), {}, bytes);
    QCOMPARE(infoField(info, QStringLiteral("Pages")), QString::number(pages.pages.size()));
    QCOMPARE(infoField(info, QStringLiteral("Title")), QStringLiteral("PELD - Service history by vehicle"));
    const QString written = poppler(QStringLiteral("pdfinfo"), {}, writeReportPdf(pages, fonts));
    QVERIFY2(infoField(info, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")), qPrintable(info));
    QCOMPARE(infoField(info, QStringLiteral("Page size")), infoField(written, QStringLiteral("Page size")));
    // Word for word where the report writer puts them: from 32 pt, not scaled.
    const PdfWords got = pdfWords(bytes);
    const PdfWords expected = pdfWords(writeReportPdf(pages, fonts));
    QCOMPARE(got.pages, expected.pages);
    QCOMPARE(got.words.size(), expected.words.size());
    QCOMPARE(got.words.first().first().text, QStringLiteral("PELD"));
    QVERIFY(std::abs(got.words.first().first().xMin - g::margin) < 0.5);
    for (qsizetype p = 0; p < got.words.size(); ++p) {
        QCOMPARE(got.words[p].size(), expected.words[p].size());
        for (qsizetype w = 0; w < got.words[p].size(); ++w) {
            const PdfWord &a = got.words[p][w];
            const PdfWord &b = expected.words[p][w];
            QCOMPARE(a.text, b.text);
            QVERIFY2(std::abs(a.xMin - b.xMin) < 0.01 && std::abs(a.yMin - b.yMin) < 0.01 &&
                         std::abs(a.xMax - b.xMax) < 0.01 && std::abs(a.yMax - b.yMax) < 0.01,
                     qPrintable(a.text));
        }
    }
    // The next PDF starts in that folder.
    QCOMPARE(folders_->folderFor(SystemPrintDialog::fileKind()), path(QStringLiteral("pdfs")));
}

void TestSystemPrintDialog::cancelledWritesNothing()
{
    const ReportFonts fonts;
    SystemPrintDialog dialog(parent_.get(), folders_.get());
    QFuture<PrintOutcome> printed = toFuture(dialog.print(layoutReport(historyReport(3), fonts)));
    QTRY_VERIFY(shownDialog() && shownDialog()->isVisible());
    shownDialog()->reject();
    const PrintOutcome outcome = await(printed);
    QCOMPARE(outcome.kind, PrintOutcome::Kind::cancelled);
    QCOMPARE(printOutcomeText(outcome), std::nullopt);
    QCOMPARE(QDir(path(QStringLiteral("documents"))).entryList(QDir::Files), QStringList());
    QCOMPARE(folders_->folderFor(SystemPrintDialog::fileKind()), path(QStringLiteral("documents")));
}

void TestSystemPrintDialog::offersTheFolderLastUsed()
{
    const ReportFonts fonts;
    SystemPrintDialog dialog(parent_.get(), folders_.get());
    {
        // At first: the documents folder.
        QFuture<PrintOutcome> printed = toFuture(dialog.print(layoutReport(historyReport(3), fonts)));
        QTRY_VERIFY(shownDialog() && shownDialog()->isVisible());
        auto *file = shownDialog()->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(file);
        QCOMPARE(file->text(), path(QStringLiteral("documents/PELD - Service history by vehicle.pdf")));
        shownDialog()->reject();
        await(printed);
    }
    QTRY_VERIFY(!shownDialog());
    folders_->remember(SystemPrintDialog::fileKind(), path(QStringLiteral("pdfs/older.pdf")));
    QFuture<PrintOutcome> printed = toFuture(dialog.print(layoutReport(historyReport(3), fonts)));
    QTRY_VERIFY(shownDialog() && shownDialog()->isVisible());
    auto *file = shownDialog()->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(file);
    QCOMPARE(file->text(), path(QStringLiteral("pdfs/PELD - Service history by vehicle.pdf")));
    shownDialog()->reject();
    await(printed);
}

void TestSystemPrintDialog::proposedNamesAreFileNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("PELD - MOT due by vehicle") << QStringLiteral("PELD - MOT due by vehicle.pdf");
    QTest::newRow("slashes") << QStringLiteral("PELD - Sale pack - AC/DC 3/4") << QStringLiteral("PELD - Sale pack - AC-DC 3-4.pdf");
    QTest::newRow("reserved") << QStringLiteral("a:b*c?\"d<e>f|g\\h") << QStringLiteral("a-b-c--d-e-f-g-h.pdf");
    QTest::newRow("hidden") << QStringLiteral("..") << QStringLiteral("PELD...pdf");
}

void TestSystemPrintDialog::proposedNamesAreFileNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(SystemPrintDialog::proposedFileName(title), name);
}

void TestSystemPrintDialog::longTitlesGiveNamesTheFileSystemTakes_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("one byte") << QString(300, u'x');
    QTest::newRow("two bytes") << QString(300, QChar(0x00e9));
    QTest::newRow("three bytes") << QString(300, QChar(0x65e5));
    QTest::newRow("emoji") << QStringLiteral("\U0001F697").repeated(300);
    QTest::newRow("accent apart") << QStringLiteral("e\u0301").repeated(300);
    QTest::newRow("words") << QStringLiteral("Estate 2.0 TDI ").repeated(20);
}

void TestSystemPrintDialog::longTitlesGiveNamesTheFileSystemTakes()
{
    QFETCH(QString, model);
    const QString title = QStringLiteral("PELD - Sale pack - Ford ") + model;
    const QString name = SystemPrintDialog::proposedFileName(title);
    const QByteArray bytes = name.toUtf8();
    QVERIFY2(bytes.size() <= 255, qPrintable(QString::number(bytes.size())));
    QVERIFY2(bytes.size() >= 245, qPrintable(QString::number(bytes.size())));
    QCOMPARE(QString::fromUtf8(bytes), name);
    QVERIFY(name.endsWith(QStringLiteral("\u2026.pdf")));
    // The start of the title, cut between whole characters.
    const QString kept = name.chopped(5);
    QVERIFY(title.startsWith(kept));
    QVERIFY(kept.startsWith(QStringLiteral("PELD - Sale pack - Ford ")));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
    characters.setPosition(kept.size());
    QVERIFY(characters.isAtBoundary());

    QFile file(path(name));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.close();
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList{name});
}

QTEST_MAIN(TestSystemPrintDialog)
#include "tst_system_print_dialog.moc"
