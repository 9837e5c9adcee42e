/*
 * Drives the vehicle detail screen's document section through a file fixture and checks what it
 * shows and stores: row titles and subtitles, icons by extension, adding by picker or drop,
 * opening, editing and deleting. Each test builds a fresh VehicleFilesFixture, seeds documents
 * through its repository or document service, opens the detail screen, then acts through the
 * section's rows, menu and dialogs. Dialogs and notices appear after queued work, so checks wait
 * for them with QTRY macros or a polling helper, and settle the database before reading rows back.
 * Stored results are read from the fixture, not from the widgets.
 */
#include "support/open_dialog.h"
#include "support/record_rows.h"
#include "support/vehicle_files_fixture.h"
#include "ui/kit/form_field.h"
#include "ui/kit/record_rows_view.h"
#include "ui/common/notice_host.h"
#include "ui/vehicles/document_details_dialog.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// Text of the notice currently shown by the notice host that serves this widget.
QString shownNotice(QWidget *w) { return NoticeHost::of(w)->current(); }

// Opens a detail screen for the fixture's vehicle through the fixture's open and hands it back, so
// a test can reach its document section.
VehicleDetailScreen *openDetail(VehicleFilesFixture &f)
{
    return f.open(new VehicleDetailScreen(f.services(), f.vehicleId, {}));
}

// The details dialog once it shows (waits for it).
DocumentDetailsDialog *detailsDialog()
{
    // Polls for up to 30 seconds, letting events run in 20 ms slices, because the dialog opens
    // only after queued work such as the file picker's answer. If it never opens, the test stops
    // with an exception; a dialog of another type comes back from the cast as null.
    QDeadlineTimer deadline(30000);
    QDialog *dialog = nullptr;
    while (!(dialog = openDialog("documentDetailsDialog")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!dialog)
        throw std::runtime_error("the details dialog did not open");
    return qobject_cast<DocumentDetailsDialog *>(dialog);
}

// The row's menu, opened from its "More" button.
QMenu *openMenu(DocumentSection *section, int row)
{
    // Clicks the button at the end of the given row. The menu counts as open only if it is visible
    // afterwards; otherwise null comes back, so callers can verify it.
    clickEndButton(section->rows(), row);
    return section->menu()->isVisible() ? section->menu() : nullptr;
}

void triggerMenu(DocumentSection *section, int row, const QString &entry)
{
    // Finds the entry by its exact shown text. The menu is hidden before the action fires, so the
    // action runs with no popup in front; a missing menu or entry fails the calling test.
    QMenu *menu = openMenu(section, row);
    QVERIFY2(menu, "the row's menu did not open");
    for (QAction *action : menu->actions())
        if (action->text() == entry) {
            menu->hide();
            action->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no menu entry %1").arg(entry)));
}

} // namespace

// Each private slot is one test; a slot paired with a _data slot runs once for each row added
// there.
class TestDocumentSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizeText_data();
    void sizeText();
    void icon_data();
    void icon();
    void rowsNewestFirstWithTheirLines();
    void onePickedFileOffersItsNameAndNeedsATitle();
    void severalPickedFilesShareTheCategory();
    void unsupportedDropGivesTheSkippedNotice();
    void linksAndFailedCopiesAreNamed();
    void aLargeCopyShowsHowFarItIsAndCanBeCancelled();
    void opening_data();
    void opening();
    void editingAnUnknownCategoryStoresOther();
    void deletingAsksFirst_data();
    void deletingAsksFirst();
};

void TestDocumentSection::sizeText_data()
{
    // Sizes step from bytes to KB at 1024 and to MB at 1,048,576, and KB are rounded to whole
    // numbers. 1535/1024 is about 1.499, so it shows 1 KB; 1536/1024 is exactly 1.5 and rounds up
    // to 2 KB; 1,048,575 is still under a megabyte, so it shows 1024 KB. MB keeps one decimal:
    // 2,621,440/1,048,576 is 2.5. An absent size gives no size part.
    QTest::addColumn<std::optional<qint64>>("bytes");
    QTest::addColumn<QString>("size");
    QTest::newRow("1023") << std::optional<qint64>(1023) << QStringLiteral("1023 B");
    QTest::newRow("1024") << std::optional<qint64>(1024) << QStringLiteral("1 KB");
    QTest::newRow("1535") << std::optional<qint64>(1535) << QStringLiteral("1 KB");
    QTest::newRow("1536") << std::optional<qint64>(1536) << QStringLiteral("2 KB");
    QTest::newRow("1,048,575") << std::optional<qint64>(1'048'575) << QStringLiteral("1024 KB");
    QTest::newRow("1,048,576") << std::optional<qint64>(1'048'576) << QStringLiteral("1.0 MB");
    QTest::newRow("2,621,440") << std::optional<qint64>(2'621'440) << QStringLiteral("2.5 MB");
    QTest::newRow("absent") << std::optional<qint64>() << QString();
}

void TestDocumentSection::sizeText()
{
    QFETCH(std::optional<qint64>, bytes);
    QFETCH(QString, size);
    // A document stored straight into the repository with the row's size, so the subtitle reads
    // category, date, then size.
    VehicleFilesFixture f;
    await(f.repo.addDocument(f.vehicleId, QStringLiteral("7d9f5a0e-0d7b-4c55-9a55-3b9a0d1c2e3f.pdf"),
                             QStringLiteral("Scan.pdf"), QStringLiteral("Scan"), QStringLiteral("Other"), bytes));
    auto *detail = openDetail(f);
    // looks() gives each row's title, subtitle and icon as drawn.
    const QList<RowLook> rows = detail->documentSection()->rows()->looks();
    QCOMPARE(rows.size(), 1);
    // Empty parts are left out, not joined.
    QCOMPARE(rows.front().subtitle,
             QStringLiteral("Other • 14 Mar 2026") + (size.isEmpty() ? QString() : QStringLiteral(" • ") + size));
}

void TestDocumentSection::icon_data()
{
    // Icons are chosen by extension, with case ignored. Spreadsheets and CSV share one icon, text
    // and word-processor files another, and images a third. Anything else, including a name with
    // no extension, falls back to a generic file icon.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("pdf") << "a.pdf" << "picture_as_pdf";
    QTest::newRow("XLSX") << "b.XLSX" << "table_chart";
    QTest::newRow("csv") << "c.csv" << "table_chart";
    QTest::newRow("ods") << "c.ods" << "table_chart";
    QTest::newRow("docx") << "d.docx" << "description";
    QTest::newRow("txt") << "e.txt" << "description";
    QTest::newRow("rtf") << "e.rtf" << "description";
    QTest::newRow("heic") << "f.heic" << "image";
    QTest::newRow("TIFF") << "g.TIFF" << "image";
    QTest::newRow("jpeg") << "g.jpeg" << "image";
    QTest::newRow("zip") << "h.zip" << "insert_drive_file";
    QTest::newRow("none") << "README" << "insert_drive_file";
}

void TestDocumentSection::icon()
{
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(documentIconName(name), icon);
}

void TestDocumentSection::rowsNewestFirstWithTheirLines()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    DocumentSection *section = detail->documentSection();
    // With no documents the section is still shown, and its empty text is visible.
    QVERIFY(section->isVisibleTo(detail));
    QCOMPARE(section->emptyText()->text(),
             QStringLiteral("No documents yet. Use Add document, or drag PDFs and other files onto this window."));
    QVERIFY(section->emptyText()->isVisibleTo(section));

    // The first file is added, then the fixture's clock moves on a day (86400 seconds) before the
    // second, so the later one is newer and must show first. The first carries a category; the
    // second is given none and gets Other.
    await(f.documents->addFiles(f.vehicleId, {f.file(QStringLiteral("Old invoice.pdf"), QByteArray(2048, 'x'))},
                                QStringLiteral("Service invoice")));
    f.advanceSeconds(86400);
    await(f.documents->addFiles(f.vehicleId, {f.file(QStringLiteral("costs.XLSX"), QByteArray(10, 'x'))}));
    // Waits for the database change to reach the section before its rows are read.
    settle(*f.db);
    const QList<RowLook> rows = section->rows()->looks();
    QCOMPARE(rows.size(), 2);
    QVERIFY(!section->emptyText()->isVisibleTo(section));
    QCOMPARE(rows[0].title, QStringLiteral("costs"));
    // 10 bytes stays in bytes, while 2048 bytes is exactly 2 KB; the title is the file name
    // without its extension.
    QCOMPARE(rows[0].subtitle, QStringLiteral("Other • 15 Mar 2026 • 10 B"));
    QCOMPARE(rows[0].icon, QStringLiteral("table_chart"));
    QCOMPARE(rows[1].title, QStringLiteral("Old invoice"));
    QCOMPARE(rows[1].subtitle, QStringLiteral("Service invoice • 14 Mar 2026 • 2 KB"));
    // Each row is read whole, and the list by its name.
    QCOMPARE(accessibleRowNames(section->rows()),
             (QStringList{QStringLiteral("costs, Other • 15 Mar 2026 • 10 B"),
                          QStringLiteral("Old invoice, Service invoice • 14 Mar 2026 • 2 KB")}));
    // The list itself is named for assistive tools, beside each row's name of title and subtitle
    // joined by a comma.
    QCOMPARE(QAccessible::queryAccessibleInterface(section->rows())->text(QAccessible::Name), QStringLiteral("Documents"));
    // The end button and the row body carry different tooltips: the row body's names what a click
    // on it does, opening the document.
    QCOMPARE(toolTipAt(section->rows(), section->rows()->endButtonRect(1).center()), QStringLiteral("More"));
    QCOMPARE(toolTipAt(section->rows(), section->rows()->visualRect(section->rows()->model()->index(1, 0)).center()),
             QStringLiteral("Open Old invoice"));
    // Narrow, the menu of the button at the row's end still opens inside the window.
    f.window.resize(600, 800);
    // Lets the resize take effect before the menu opens, so its placement is worked out against
    // the narrow window.
    QCoreApplication::processEvents();
    QMenu *menu = openMenu(section, 1);
    QVERIFY(menu);
    // The window's rectangle in screen coordinates, to compare with the menu's global geometry;
    // QTRY gives the menu a moment to be moved into place.
    const QRect window(f.window.mapToGlobal(QPoint(0, 0)), f.window.size());
    QTRY_VERIFY2(window.contains(menu->geometry()),
                 qPrintable(QStringLiteral("menu at %1 wide %2").arg(menu->x()).arg(menu->width())));
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->text();
    // Opened by the mouse, nothing is picked for the owner.
    QTest::qWait(0);
    // After one pass of events, a menu opened by the mouse has no active entry.
    QCOMPARE(menu->activeAction(), nullptr);
    menu->hide();
    // The entries are collected while the menu is open and compared only after it is hidden, so a
    // failure leaves no popup behind for the next test.
    QCOMPARE(entries, (QStringList{QStringLiteral("Open"), QStringLiteral("Edit details"), QStringLiteral("Delete")}));

    // By the Menu key on a row, it starts on its first entry, which a screen reader says
    // as the menu opens.
    section->rows()->setFocus(Qt::TabFocusReason);
    // The list must have focus and the row must be current for the Menu key to open that row's
    // menu. The section reuses one menu object, so the pointer from before still applies.
    section->rows()->setCurrentIndex(section->rows()->model()->index(1, 0));
    QTest::keyClick(section->rows(), Qt::Key_Menu);
    QTRY_VERIFY(menu->isVisible());
    QTRY_VERIFY(menu->activeAction());
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Open"));
    // Child 0 of the menu's accessible interface is its first entry, which must report focus so
    // that it is announced.
    QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(menu)->child(0);
    QVERIFY(entry && entry->state().focused);
    menu->hide();
}

void TestDocumentSection::onePickedFileOffersItsNameAndNeedsATitle()
{
    VehicleFilesFixture f;
    // The fake picker's answer is set before the click, and its recorded requests show the file
    // filter the section asked for.
    f.filePicker.answer = {f.file(QStringLiteral("report.final.pdf"))};
    auto *detail = openDetail(f);
    detail->documentSection()->addButton()->click();
    // One click makes exactly one picker request.
    QCOMPARE(f.filePicker.requests.size(), 1);
    QCOMPARE(f.filePicker.requests.front().nameFilters,
             QStringList{QStringLiteral("Documents (*.pdf *.doc *.docx *.xls *.xlsx *.odt *.ods *.txt *.rtf *.csv "
                                        "*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic *.tif *.tiff)")});
    DocumentDetailsDialog *dialog = detailsDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->heading(), QStringLiteral("Add document"));
    // Only the last extension is dropped from the suggested title, so a name with two dots keeps
    // the first.
    QCOMPARE(dialog->titleEdit()->text(), QStringLiteral("report.final"));
    QCOMPARE(dialog->titleField()->label()->text(), QStringLiteral("Title *"));
    QCOMPARE(dialog->categoryChoice()->currentText(), QStringLiteral("Other"));
    QCOMPARE(dialog->categoryChoice()->count(), 8);

    // A title of spaces counts as empty: saving shows Required and keeps the dialog open, and once
    // the database settles nothing is stored.
    dialog->titleEdit()->setText(QStringLiteral("   "));
    dialog->saveButton()->click();
    QCOMPARE(dialog->titleField()->message(), QStringLiteral("Required"));
    QVERIFY(dialog->isVisible());
    settle(*f.db);
    QCOMPARE(f.storedDocuments().size(), 0u);

    // Surrounding spaces are trimmed on save; the stored row keeps the picked file's full name as
    // its original name.
    dialog->titleEdit()->setText(QStringLiteral("  MOT 2026  "));
    dialog->categoryChoice()->setCurrentText(QStringLiteral("MOT certificate"));
    dialog->saveButton()->click();
    // The notice is read from the screen's host once the save completes; QTRY waits for it.
    QTRY_COMPARE(shownNotice(detail), QStringLiteral("Added 1 document"));
    const std::vector<VehicleDocument> stored = f.storedDocuments();
    QCOMPARE(stored.size(), 1u);
    QCOMPARE(stored.front().title, QStringLiteral("MOT 2026"));
    QCOMPARE(stored.front().category, QStringLiteral("MOT certificate"));
    QCOMPARE(stored.front().originalName, QStringLiteral("report.final.pdf"));
}

void TestDocumentSection::severalPickedFilesShareTheCategory()
{
    VehicleFilesFixture f;
    // Three picked files, one with an unsupported extension, so the count in the notice differs
    // from the count picked.
    f.filePicker.answer = {f.file(QStringLiteral("a.pdf")), f.file(QStringLiteral("b.txt")),
                           f.file(QStringLiteral("c.zip"))};
    auto *detail = openDetail(f);
    detail->documentSection()->addDocuments();
    DocumentDetailsDialog *dialog = detailsDialog();
    QCOMPARE(dialog->heading(), QStringLiteral("Add 3 documents"));
    // With several files the dialog has no title field, so the pointer is null, and each title
    // comes from its own file name.
    QVERIFY(!dialog->titleEdit());
    dialog->categoryChoice()->setCurrentText(QStringLiteral("Receipt"));
    dialog->saveButton()->click();
    // The notice counts added and skipped files; the zip is skipped for its type.
    QTRY_COMPARE(shownNotice(detail), QStringLiteral("Added 2 documents (1 skipped - unsupported file type)"));
    QStringList titles;
    for (const VehicleDocument &d : f.storedDocuments()) {
        QCOMPARE(d.category, QStringLiteral("Receipt"));
        titles << d.title;
    }
    // Sorted because the order in which the store returns the two rows is not what this test
    // checks.
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void TestDocumentSection::unsupportedDropGivesTheSkippedNotice()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    // A drop of only unsupported files adds no row, and the folder check shows that no copy is
    // left behind.
    detail->handleDrop({f.file(QStringLiteral("papers.zip"), QByteArrayLiteral("PK\x03\x04"))});
    QTRY_COMPARE(shownNotice(detail), QStringLiteral("No documents added (1 skipped - unsupported file type)"));
    QCOMPARE(f.storedDocuments().size(), 0u);
    QVERIFY(QDir(f.documents->folder()).isEmpty());
}

void TestDocumentSection::linksAndFailedCopiesAreNamed()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    // A symbolic link in the fixture's folder that points outside it. Dropping it with a real file
    // adds only the real one, and the notice names the link as the reason.
    const QString link = f.dir.filePath(QStringLiteral("passwords.txt"));
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), link));
    detail->handleDrop({link, f.file(QStringLiteral("invoice.pdf"))});
    QTRY_COMPARE(shownNotice(detail),
                 QStringLiteral("Added 1 document. 1 file was a link to another file and was not added."));
    QCOMPARE(f.storedDocuments().size(), 1u);

    // A copy that fails as a full disk does.
    const std::unique_ptr<DocumentService> full = await(DocumentService::createIn(
        f.repo, f.dir.filePath(QStringLiteral("full")),
        [](const QString &, const QString &, CopyProgress &) { return std::optional<QString>(QStringLiteral("No space left on device")); }));
    // A second service over its own folder, whose copy function always returns an error text
    // instead of copying. Importing through it puts that text into the notice and stores nothing
    // new, so the count stays at the one from before.
    importDroppedDocuments(detail, *full, f.vehicleId, {f.file(QStringLiteral("receipt.pdf"))});
    QTRY_COMPARE(shownNotice(detail),
                 QStringLiteral("No documents added. Could not add 1 document: No space left on device."));
    QCOMPARE(f.storedDocuments().size(), 1u);
}

void TestDocumentSection::aLargeCopyShowsHowFarItIsAndCanBeCancelled()
{
    VehicleFilesFixture f;
    auto *detail = openDetail(f);
    // A 100 MB file with no data on the disk, as a sparse file is.
    const QString big = f.dir.filePath(QStringLiteral("manual.pdf"));
    {
        // Resizing an empty file to 100 MB writes no data, so the test gets a large source without
        // filling the disk.
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(100 * 1024 * 1024));
    }
    // The real copy, held after its first megabyte until the owner decides.
    const std::unique_ptr<DocumentService> held = await(DocumentService::createIn(
        f.repo, f.dir.filePath(QStringLiteral("held")),
        [](const QString &source, const QString &target, CopyProgress &progress) {
            // The copy function reports its first megabyte at once, then sleeps in 5 ms steps
            // until the progress is cancelled, and only then runs the real copy, which sees the
            // cancellation.
            progress.addDone(1024 * 1024);
            while (!progress.cancelled())
                QThread::msleep(5);
            return FileStore::copyInto(source, target, progress);
        }));
    // The progress dialog is looked up by object name on the screen's window, since the import
    // creates it.
    importDroppedDocuments(detail, *held, f.vehicleId, {big});
    QProgressDialog *shown = nullptr;
    QTRY_VERIFY((shown = detail->window()->findChild<QProgressDialog *>(QStringLiteral("copyProgress")))
                && shown->isVisible());
    // With 1 MB of 100 MB done the dialog shows the value 10, and the label gives both sizes in MB
    // with one decimal.
    QTRY_COMPARE(shown->value(), 10);
    QCOMPARE(shown->labelText(), QStringLiteral("Copying 1.0 MB of 100.0 MB into PELD..."));
    auto *cancel = shown->findChild<QPushButton *>();
    QVERIFY(cancel);
    // Clicking the dialog's own button cancels. The notice then names the cancellation, the dialog
    // goes away, and the held folder has no files left, hidden ones included, so no partial copy
    // remains.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE(shownNotice(detail),
                 QStringLiteral("No documents added. Could not add 1 document: The copy was cancelled."));
    QTRY_VERIFY(!detail->window()->findChild<QProgressDialog *>(QStringLiteral("copyProgress")));
    QCOMPARE(QDir(held->folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(f.storedDocuments().size(), 0u);
}

void TestDocumentSection::opening_data()
{
    // Each row sets what the fake opener fails with, the notice expected (empty for none) and
    // whether the file's path reaches the opener at all.
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<std::optional<QString>>("failWith");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("handedOver");
    const QString name = QStringLiteral("3f2a1b4c-5d6e-4f70-8a9b-0c1d2e3f4a5b.pdf");
    QTest::newRow("opens") << name << std::optional<QString>() << QString() << true;
    QTest::newRow("no program") << name << std::optional<QString>(QStringLiteral("No program on this computer could open the file."))
                                << QStringLiteral("Could not open the file: No program on this computer could open the file.")
                                << true;
    // A name from another device that leads out of the folder is never handed over.
    QTest::newRow("unsafe name") << QStringLiteral("../../etc/passwd") << std::optional<QString>()
                                 << QStringLiteral("Could not open the file: The stored file name is not one this application made.")
                                 << false;
}

void TestDocumentSection::opening()
{
    QFETCH(QString, storedName);
    QFETCH(std::optional<QString>, failWith);
    QFETCH(QString, notice);
    QFETCH(bool, handedOver);
    VehicleFilesFixture f;
    // The fake opener records the path it is handed and then fails with the row's text, if the row
    // gives one.
    f.documentOpener.failWith = failWith;
    await(f.repo.addDocument(f.vehicleId, storedName, QStringLiteral("x.pdf"), QStringLiteral("Handbook"),
                             QStringLiteral("Manual"), 10));
    auto *detail = openDetail(f);
    DocumentSection *section = detail->documentSection();
    QCOMPARE(section->documents().size(), 1u);
    clickRow(section->rows(), 0);
    // A handed-over path is the stored name joined to the documents folder. A stored name that
    // leads out of the folder is refused before the opener is called.
    if (handedOver)
        QCOMPARE(f.documentOpener.opened, QStringList{QDir(f.documents->folder()).filePath(storedName)});
    else
        QVERIFY(f.documentOpener.opened.isEmpty());
    if (notice.isEmpty()) {
        // When no notice is expected, pending work is settled first, so a late notice would still
        // be caught.
        settle();
        QCOMPARE(shownNotice(detail), QString());
    } else {
        QTRY_COMPARE(shownNotice(detail), notice);
    }
    // "Open" in the menu does the same, and so does Enter on the row.
    triggerMenu(section, 0, QStringLiteral("Open"));
    // Each further way of opening adds one more call for a usable name and none for an unsafe one.
    QCOMPARE(f.documentOpener.opened.size(), handedOver ? 2 : 0);
    pressOnRow(section->rows(), 0, Qt::Key_Return);
    QCOMPARE(f.documentOpener.opened.size(), handedOver ? 3 : 0);
}

void TestDocumentSection::editingAnUnknownCategoryStoresOther()
{
    VehicleFilesFixture f;
    // Logbook is not one of the dialog's categories, so the dialog shows Other, and saving stores
    // Other even though only the title was changed.
    await(f.repo.addDocument(f.vehicleId, QStringLiteral("3f2a1b4c-5d6e-4f70-8a9b-0c1d2e3f4a5b.pdf"),
                             QStringLiteral("v5.pdf"), QStringLiteral("Log book"), QStringLiteral("Logbook"), 10));
    auto *detail = openDetail(f);
    triggerMenu(detail->documentSection(), 0, QStringLiteral("Edit details"));
    DocumentDetailsDialog *dialog = detailsDialog();
    QCOMPARE(dialog->heading(), QStringLiteral("Edit document"));
    QCOMPARE(dialog->titleEdit()->text(), QStringLiteral("Log book"));
    QCOMPARE(dialog->categoryChoice()->currentText(), QStringLiteral("Other"));
    dialog->titleEdit()->setText(QStringLiteral("V5C"));
    dialog->saveButton()->click();
    QTRY_COMPARE(f.storedDocuments().front().title, QStringLiteral("V5C"));
    QCOMPARE(f.storedDocuments().front().category, QStringLiteral("Other"));
    settle(*f.db);
    // The edited title reaches the section's first row once the database settles.
    QCOMPARE(detail->documentSection()->rows()->looks().value(0).title, QStringLiteral("V5C"));

    // Cancelling changes nothing.
    triggerMenu(detail->documentSection(), 0, QStringLiteral("Edit details"));
    // The dialog is fetched again because each Edit details opens a new one; rejecting it leaves
    // the title that was saved before.
    dialog = detailsDialog();
    dialog->titleEdit()->setText(QStringLiteral("Changed"));
    dialog->reject();
    settle(*f.db);
    QCOMPARE(f.storedDocuments().front().title, QStringLiteral("V5C"));
}

void TestDocumentSection::deletingAsksFirst_data()
{
    // Both ways must reach the same confirmation, which names the document's title.
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the row's menu") << false;
    // The page's own Delete key (delete the vehicle) must not take the row's.
    QTest::newRow("the Delete key on the row") << true;
}

void TestDocumentSection::deletingAsksFirst()
{
    QFETCH(bool, byKey);
    VehicleFilesFixture f;
    await(f.documents->addFiles(f.vehicleId, {f.file(QStringLiteral("Insurance.pdf"))}));
    // The stored file's path is read before the screen opens, so the test can check that accepting
    // removes the file as well as the row.
    const QString file = *f.documents->fileFor(f.storedDocuments().front());
    QVERIFY(QFileInfo::exists(file));
    auto *detail = openDetail(f);
    if (byKey)
        pressOnRow(detail->documentSection()->rows(), 0, Qt::Key_Delete);
    else
        triggerMenu(detail->documentSection(), 0, QStringLiteral("Delete"));
    QDialog *ask = nullptr;
    QTRY_VERIFY((ask = openDialog("confirmDialog")));
    // The confirmation may hold several labels, so any label with the question text is accepted.
    QVERIFY(ask->findChild<QLabel *>() != nullptr);
    bool asked = false;
    for (QLabel *label : ask->findChildren<QLabel *>())
        asked = asked || label->text() == QStringLiteral("Delete \"Insurance\"?");
    QVERIFY(asked);
    // The accept button is found by its object name. Once it is clicked, the stored row, the file
    // on disk and the section's rows are all gone.
    ask->findChild<QPushButton *>(QStringLiteral("accept"))->click();
    QTRY_VERIFY(f.storedDocuments().empty());
    QVERIFY(!QFileInfo::exists(file));
    settle(*f.db);
    QVERIFY(detail->documentSection()->rows()->looks().isEmpty());
}

QTEST_MAIN(TestDocumentSection)
#include "tst_document_section.moc"
