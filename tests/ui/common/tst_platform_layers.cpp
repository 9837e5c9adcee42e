/*
 * Tests the layers that reach the desktop: the system clipboard, the document opener, and the
 * dialog file picker with the last folders it remembers. Each test drives real Qt objects and
 * waits on the returned future with await. The picker tests find the QFileDialog by its object
 * name "filePicker" under the parent window and accept or reject it themselves, so no person is
 * needed. The last test keeps one SettingsStore in a temporary directory across several picks, so
 * that one pick's folder is remembered for its kind.
 */
#include "platform/clipboard.h"
#include "platform/document_opener.h"
#include "core/settings_store.h"
#include "frame/preferences/last_folders.h"
#include "support/await.h"
#include "ui/common/dialog_file_picker.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;

class TestPlatformLayers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clipboardTakesTheText();
    void openerSaysWhenTheFileIsMissing();
    void pickerGivesTheChosenFilesOrNothing_data();
    void pickerGivesTheChosenFilesOrNothing();
    void pickerStartsWhereThatKindWasLastOpened();
};

void TestPlatformLayers::clipboardTakesTheText()
{
    SystemClipboard clipboard;
    // await blocks until the write completes, so the compare reads the application clipboard only
    // after the text is set.
    await(clipboard.setText(QStringLiteral("01234 567890")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("01234 567890"));
}

void TestPlatformLayers::openerSaysWhenTheFileIsMissing()
{
    QTemporaryDir dir;
    SystemDocumentOpener opener;
    // open returns an optional message; a file that was never created in the temporary directory
    // gives the missing-file message rather than nullopt.
    QCOMPARE(opener.open(dir.filePath(QStringLiteral("gone.pdf"))),
             std::optional<QString>(QStringLiteral("The file is missing from this computer.")));
    // The temporary directory exists but is a folder, and the opener reports it with the same
    // missing-file message.
    QCOMPARE(opener.open(dir.path()), std::optional<QString>(QStringLiteral("The file is missing from this computer.")));
}

void TestPlatformLayers::pickerGivesTheChosenFilesOrNothing_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestPlatformLayers::pickerGivesTheChosenFilesOrNothing()
{
    QFETCH(bool, choose);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoice.pdf"));
    // The dialog runs in ExistingFile mode, so the file must be on disk; opening it for writing
    // creates it empty.
    QFile(file).open(QIODevice::WriteOnly);
    QWidget window;
    window.show();
    DialogFilePicker picker;
    QFuture<QStringList> picked =
        picker.pickFiles(&window, {QStringLiteral("Add a document"), {QStringLiteral("PDF (*.pdf)")}, false});
    // The dialog is looked up as a child of the window passed to pickFiles, by its object name.
    auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("filePicker"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add a document"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    if (choose) {
        // The native dialog is switched off so that setDirectory and selectFile act on Qt's own
        // widget, which the test can drive directly.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
        QCOMPARE(await(picked), QStringList{file});
    } else {
        // A cancelled dialog resolves the future with an empty list, not an error, so callers see
        // a cancel as no files.
        dialog->reject();
        QCOMPARE(await(picked), QStringList());
    }
}

void TestPlatformLayers::pickerStartsWhereThatKindWasLastOpened()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("documents")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("receipts")));
    const QString documents = dir.filePath(QStringLiteral("documents"));
    const QString receipt = dir.filePath(QStringLiteral("receipts/invoice.pdf"));
    QFile(receipt).open(QIODevice::WriteOnly);
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    // LastFolders starts from the documents folder and records what it learns in the store, which
    // is backed by settings.json in the temporary directory.
    LastFolders folders(documents, &store);
    QWidget window;
    window.show();
    DialogFilePicker picker(&folders);
    // Each call opens a fresh dialog on the same window, with the given kind as the request's
    // fourth field.
    const auto pick = [&](const QString &kind) {
        FilePickRequest request{QStringLiteral("Add document"), {QStringLiteral("PDF (*.pdf)")}, false, kind};
        return picker.pickFiles(&window, request);
    };
    // At first the documents folder; after a pick, the folder it came from, for that kind only.
    QFuture<QStringList> picked = pick(QStringLiteral("documents"));
    auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("filePicker"));
    QVERIFY(dialog);
    QCOMPARE(dialog->directory().absolutePath(), documents);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(dir.filePath(QStringLiteral("receipts")));
    dialog->selectFile(receipt);
    static_cast<QDialog *>(dialog)->accept();
    QCOMPARE(await(picked), QStringList{receipt});
    // The next pick looks the dialog up by name, so this waits until the old one is gone;
    // otherwise findChild could return the closed dialog.
    QTRY_VERIFY(!window.findChild<QFileDialog *>(QStringLiteral("filePicker")));

    // "documents" now opens in receipts, the folder of its last pick, while "photos", never
    // picked, still starts in the default documents folder.
    for (const auto &[kind, folder] : {std::pair{QStringLiteral("documents"), dir.filePath(QStringLiteral("receipts"))},
                                       std::pair{QStringLiteral("photos"), documents}}) {
        picked = pick(kind);
        dialog = window.findChild<QFileDialog *>(QStringLiteral("filePicker"));
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), folder);
        dialog->reject();
        QCOMPARE(await(picked), QStringList());
        QTRY_VERIFY(!window.findChild<QFileDialog *>(QStringLiteral("filePicker")));
    }
}

QTEST_MAIN(TestPlatformLayers)
#include "tst_platform_layers.moc"
