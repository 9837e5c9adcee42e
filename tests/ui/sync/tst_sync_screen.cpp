/*
 * Drives the sync screen through its buttons and dialogs. Fake save and open pickers and a fake
 * clipboard stand in for the platform, except in the last test, which uses real file dialogs. Each
 * test builds one or two SyncDevice fixtures and hands a device's sync object and the pickers to a
 * SyncScreen. It clicks a button, answers any dialog that openDialog finds by name, then waits on
 * isBusy or statusText before checking the status line, the detail and backup labels, and the rows
 * in the device database. Each import of a picked file in these tests meets a merge confirmation
 * first.
 */
#include "core/settings_store.h"
#include "frame/preferences/last_folders.h"
#include "ui/accessibility/announce.h"
#include "ui/common/dialog_file_picker.h"
#include "ui/common/dialog_save_location_picker.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/sync/cloud_card.h"
#include "ui/sync/code_dialog.h"
#include "ui/sync/sync_screen.h"
#include "support/fake_clipboard.h"
#include "support/fake_file_picker.h"
#include "support/fake_save_location_picker.h"
#include "support/held_cloud_drive.h"
#include "support/open_dialog.h"
#include "support/sync_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// File dialogs that answer at once with the path a test chose (nothing: cancelled).
struct Picks {
    FakeSaveLocationPicker save;
    FakeFilePicker open;

    // The outer optional is set but holds no path, so until saveTo is called the save picker
    // answers at once as if cancelled; saved() depends on the outer optional being set.
    Picks() { save.answerAtOnce = std::optional<QString>(); }

    void saveTo(const QString &path) { save.answerAtOnce = std::optional<QString>(path); }
    // Empty when the last answer was a cancel.
    QString saved() const { return save.answerAtOnce->value_or(QString()); }
    // The name the screen proposed in its latest save request, or empty if it has not asked yet.
    QString proposed() const { return save.requests.isEmpty() ? QString() : save.requests.last().proposedName; }
    // Until this is called, the tests treat the open picker as cancelled.
    void openFile(const QString &path) { open.answer = QStringList{path}; }

    FakeClipboard clipboard;

    SyncScreen::Pickers pickers() { return {save, open, clipboard}; }
};

// Assumes the screen has a child label named statusText; the pointer is used without a check.
QString status(const SyncScreen &screen) { return screen.findChild<QLabel *>("statusText")->text(); }

// Waits up to ten seconds for the merge confirmation, then clicks its accept or cancel button by
// object name.
void answerMerge(bool merge)
{
    QTRY_VERIFY_WITH_TIMEOUT(openDialog("confirmDialog") != nullptr, 10000);
    QDialog *dialog = openDialog("confirmDialog");
    dialog->findChild<QAbstractButton *>(merge ? "accept" : "cancel")->click();
}

} // namespace

class TestSyncScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so every screen is built under the app theme.
    void initTestCase() { applyTheme(buildAppTheme()); }
    void exportCancelledAndDone();
    void importAsksThenMerges();
    void importFailureShowsTheSentence();
    void anImportThatOnlyPutsBackLostFilesSaysSo();
    void aMergeWithoutItsSafetyCopyIsTheOwnersChoice_data();
    void aMergeWithoutItsSafetyCopyIsTheOwnersChoice();
    void showsTheTwoCloudCardsFirst();
    void fileDialogsStartWhereSyncFilesLastWent();
};

void TestSyncScreen::exportCancelledAndDone()
{
    SyncDevice device;
    Picks picks;
    SyncScreen screen(device.sync, picks.pickers());
    screen.resize(600, 800);
    screen.show();
    // The status card stays hidden until there is an outcome to report.
    QVERIFY(!screen.findChild<QWidget *>("statusCard")->isVisible());
    // One filled button; importing is the outlined one below it.
    QCOMPARE(screen.findChild<QPushButton *>("exportSyncFile")->property("variant").toString(), QStringLiteral("filled"));
    QCOMPARE(screen.findChild<QPushButton *>("importSyncFile")->property("variant").toString(),
             QStringLiteral("outlined"));

    // Picks starts out cancelling, so this first export ends at once with the cancelled message,
    // yet the proposed name must still be the sync object's suggested one.
    screen.findChild<QPushButton *>("exportSyncFile")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.isBusy(), 10000);
    QCOMPARE(status(screen), QStringLiteral("Export cancelled."));
    QCOMPARE(picks.proposed(), device.sync.suggestedFileName());

    // Pressed by keys: the outcome is said with the keyboard back on the button.
    picks.saveTo(device.dir.filePath("out.peld"));
    auto *exportButton = screen.findChild<QPushButton *>("exportSyncFile");
    // Key clicks reach the button only once the window is active and the button has focus.
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    exportButton->setFocus(Qt::TabFocusReason);
    // Counted before the press so that exactly one new announcement can be demanded after the
    // export.
    const int said = announcementsOf(screen.findChild<QLabel *>("statusText"));
    QTest::keyClick(exportButton, Qt::Key_Space);
    // While the file is written, import is disabled and focus has left the export button.
    QVERIFY(screen.isBusy());
    QVERIFY(!screen.findChild<QPushButton *>("importSyncFile")->isEnabled());
    QVERIFY(!exportButton->hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT(!screen.isBusy(), 10000);
    // An empty device exports no photos or documents, hence the zero counts.
    QCOMPARE(status(screen), QStringLiteral("Sync file saved to %1\n(0 photos, 0 documents, 0 KB)").arg(picks.saved()));
    QVERIFY(screen.findChild<QPushButton *>("importSyncFile")->isEnabled());
    QVERIFY(exportButton->hasFocus());
    QCOMPARE(announcementsOf(screen.findChild<QLabel *>("statusText")), said + 1);
    QVERIFY(QFile::exists(picks.saved()));
}

void TestSyncScreen::importAsksThenMerges()
{
    SyncDevice a;
    SyncDevice b;
    // A sync file from device a, to be merged into device b, which starts empty.
    const QString path = bundleOfOneVehicle(a);

    Picks picks;
    SyncScreen screen(b.sync, picks.pickers());
    screen.show();
    // Cancelling the picker changes nothing.
    screen.findChild<QPushButton *>("importSyncFile")->click();
    // A zero wait lets queued events run so the cancelled pick is handled before the check.
    QTest::qWait(0);
    QVERIFY(!screen.statusText());

    picks.openFile(path);
    screen.findChild<QPushButton *>("importSyncFile")->click();
    // Declining must close the dialog without any status and without touching b's data.
    answerMerge(false);
    QTRY_VERIFY_WITH_TIMEOUT(openDialog("confirmDialog") == nullptr, 10000);
    QVERIFY(!screen.statusText());
    QVERIFY(b.rows(b.db->vehicles()).empty());

    screen.findChild<QPushButton *>("importSyncFile")->click();
    answerMerge(true);
    // The merge is given twenty seconds, twice the wait used for the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(screen.statusText().has_value() && !screen.isBusy(), 20000);
    QCOMPARE(status(screen), QStringLiteral("Merged 1 change into this device."));
    QVERIFY(screen.findChild<QWidget *>("detailsCard")->isVisible());
    QVERIFY(screen.findChild<QLabel *>("detailsText")->text().startsWith("Vehicles: 1 added, 0 updated, 0 unchanged\n"));
    QVERIFY(screen.findChild<QLabel *>("backupText")->text().startsWith("Safety backup: "));
    QCOMPARE(b.rows(b.db->vehicles()).size(), size_t(1));

    // Importing the same file a second time finds nothing new to merge.
    screen.findChild<QPushButton *>("importSyncFile")->click();
    answerMerge(true);
    QTRY_COMPARE_WITH_TIMEOUT(status(screen), QStringLiteral("Already up to date - nothing to change."), 20000);
}

// Checks the status and details when a merge changes no record but restores a missing file from
// the sync file.
void TestSyncScreen::anImportThatOnlyPutsBackLostFilesSaysSo()
{
    // The other device exported its vehicle, a photo and a document; this device has the
    // same rows but has lost both files.
    SyncDevice a;
    SyncDevice b;
    // Both devices get the same vehicle, photo and document rows, so the merge has no record to
    // change.
    for (SyncDevice *device : {&a, &b}) {
        device->put(device->db->vehicles(), sampleVehicle("v1", at(0)));
        device->put(device->db->vehiclePhotos(), samplePhoto("p1", "v1", "a.jpg", at(0)));
        device->put(device->db->vehicleDocuments(), sampleDocument("d1", "v1", "d.pdf", at(0)));
    }
    // The photo file holds plain text, so its copy in the sync file cannot be put back as a
    // picture, while the document can.
    writeFile(a.photoPath("a.jpg"), "no picture at all");
    writeFile(a.documentPath("d.pdf"), "%PDF-1.4 document");
    const QString path = a.dir.filePath("from-a.peld");
    // Builds the sync file straight from a's sync object, not through a screen.
    await(a.sync.buildBundle(path));

    Picks picks;
    SyncScreen screen(b.sync, picks.pickers());
    screen.show();
    picks.openFile(path);
    screen.findChild<QPushButton *>("importSyncFile")->click();
    answerMerge(true);
    QTRY_VERIFY_WITH_TIMEOUT(screen.statusText().has_value() && !screen.isBusy(), 20000);
    // Only the document counts as put back, so the count is one.
    QCOMPARE(status(screen), QStringLiteral("Records already up to date - put back 1 lost file on this device."));
    QVERIFY(screen.findChild<QLabel *>("detailsText")
                ->text()
                .split(u'\n')
                .contains("1 lost photo was not put back: its copy in the sync file is not a picture"));
    QCOMPARE(readFile(b.documentPath("d.pdf")), QByteArray("%PDF-1.4 document"));
    // The rejected photo stays missing on b.
    QVERIFY(!QFile::exists(b.photoPath("a.jpg")));
}

void TestSyncScreen::importFailureShowsTheSentence()
{
    SyncDevice device;
    // Plain text, not a sync file.
    const QString path = device.dir.filePath("junk.json");
    writeFile(path, "not a sync file");
    Picks picks;
    picks.openFile(path);
    SyncScreen screen(device.sync, picks.pickers());
    screen.show();
    screen.findChild<QPushButton *>("importSyncFile")->click();
    // The merge question comes before the file is read, so it must be accepted to reach the error.
    answerMerge(true);
    QTRY_COMPARE_WITH_TIMEOUT(status(screen), QStringLiteral("That file is not a PELD sync file."), 20000);
    // A failed import leaves no summary and keeps the details card hidden.
    QVERIFY(!screen.lastSummary());
    QVERIFY(!screen.findChild<QWidget *>("detailsCard")->isVisible());
}

void TestSyncScreen::aMergeWithoutItsSafetyCopyIsTheOwnersChoice_data()
{
    // Runs the test once with Cancel and once with the merge accepted anyway.
    QTest::addColumn<bool>("anyway");
    QTest::newRow("cancelled") << false;
    QTest::newRow("merged without it") << true;
}

void TestSyncScreen::aMergeWithoutItsSafetyCopyIsTheOwnersChoice()
{
    QFETCH(bool, anyway);
    SyncDevice a;
    SyncDevice b;
    const QString path = bundleOfOneVehicle(a);
    // No backup can be written: a file stands where the backups folder belongs.
    writeFile(b.folders.backups, "in the way");

    Picks picks;
    picks.openFile(path);
    SyncScreen screen(b.sync, picks.pickers());
    screen.show();
    screen.findChild<QPushButton *>("importSyncFile")->click();
    // This accepts the ordinary merge confirmation; the missing backup only comes up after it.
    answerMerge(true);

    // Asked again before anything is merged, with the reason; Cancel is the default.
    QDialog *question = nullptr;
    // Both questions use the confirmDialog name, so the title tells the second one apart.
    QTRY_VERIFY_WITH_TIMEOUT((question = openDialog("confirmDialog")) != nullptr
                                 && question->windowTitle() == QStringLiteral("Merge without a safety copy?"),
                             20000);
    bool namesTheReason = false;
    // Any label of the dialog may carry the message; one match is enough.
    for (const QLabel *label : question->findChildren<QLabel *>()) {
        // The message as given, less the breaks allowed in its long words (the folder).
        const QString message = wrappedText(label);
        // Only the start and the end are compared, so the part in brackets after the folder name
        // is not checked.
        if (message.startsWith(QStringLiteral("PELD could not save a backup of this device's data before the "
                                              "merge: the folder %1 could not be created (")
                                   .arg(QDir::toNativeSeparators(b.folders.backups)))
            && message.endsWith(QStringLiteral(". Nothing has been merged yet.")))
            namesTheReason = true;
    }
    QVERIFY(namesTheReason);
    auto *accept = question->findChild<QPushButton *>("accept");
    auto *cancel = question->findChild<QPushButton *>("cancel");
    QCOMPARE(accept->text(), QStringLiteral("Merge without a safety copy"));
    // As the default button, Cancel is what Enter presses.
    QVERIFY(cancel->isDefault());
    // Nothing is merged while the question is open.
    QVERIFY(b.rows(b.db->vehicles()).empty());

    (anyway ? accept : cancel)->click();
    QTRY_VERIFY_WITH_TIMEOUT(screen.statusText().has_value() && !screen.isBusy(), 20000);
    if (anyway) {
        QCOMPARE(status(screen), QStringLiteral("Merged 1 change into this device."));
        QCOMPARE(b.rows(b.db->vehicles()).size(), size_t(1));
        // No backup was made, so the backup line is hidden.
        QVERIFY(!screen.findChild<QLabel *>("backupText")->isVisible());
    } else {
        QCOMPARE(status(screen), QStringLiteral("Nothing was merged."));
        QVERIFY(b.rows(b.db->vehicles()).empty());
        // Cancelling here leaves no summary, as a failed import does.
        QVERIFY(!screen.lastSummary());
    }
}

void TestSyncScreen::showsTheTwoCloudCardsFirst()
{
    SyncDevice device;
    // This fake gets true as its second argument, and its card is expected to offer syncNow, while
    // the Google Drive card offers signIn.
    HeldCloudDrive oneDrive(QStringLiteral("OneDrive"), true);
    HeldCloudDrive googleDrive(QStringLiteral("Google Drive"));
    Picks picks;
    SyncScreen::Options options;
    options.oneDrive = &oneDrive;
    options.googleDrive = &googleDrive;
    SyncScreen screen(device.sync, picks.pickers(), options);
    screen.resize(600, 900);
    screen.show();

    CloudCard *one = screen.oneDriveCard();
    CloudCard *google = screen.googleDriveCard();
    QVERIFY(one && google);
    // The cards fill in after the screen is shown, so their texts are read only once both report
    // loaded.
    QTRY_VERIFY_WITH_TIMEOUT(one->isLoaded() && google->isLoaded(), 10000);
    QCOMPARE(one->findChild<QLabel *>("cardTitle")->text(), QStringLiteral("OneDrive sync"));
    QCOMPARE(one->findChild<QLabel *>("cardDescription")->text(),
             QStringLiteral("Keeps this device in step with your other devices through your personal OneDrive. PELD can "
                            "only see its own folder (Apps/PELD), nothing else in your OneDrive. After the first sync, "
                            "only new or changed items are sent."));
    QCOMPARE(google->findChild<QLabel *>("cardTitle")->text(), QStringLiteral("Google Drive sync"));
    QCOMPARE(google->findChild<QLabel *>("cardDescription")->text(),
             QStringLiteral("The same sync through Google Drive. PELD keeps its files in a folder called \"PELD Sync\" "
                            "in your My Drive. PELD can only see what it created itself, nothing else in your Drive. "
                            "Please do not rename, move or delete that folder. It counts towards your Google storage. "
                            "You can use OneDrive, Google Drive or both."));
    // OneDrive, then Google Drive, then the manual sync file.
    const int manualTop = screen.findChild<QWidget *>("manualHeading")->mapTo(&screen, QPoint()).y();
    QVERIFY(one->mapTo(&screen, QPoint()).y() < google->mapTo(&screen, QPoint()).y());
    QVERIFY(google->mapTo(&screen, QPoint()).y() < manualTop);
    QVERIFY(one->findChild<QPushButton *>("syncNow")->isVisible());
    QVERIFY(google->findChild<QPushButton *>("signIn")->isVisible());

    // Each card's code dialog carries that drive's hint.
    google->findChild<QPushButton *>("signIn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(openDialog("codeDialog") != nullptr, 10000);
    QCOMPARE(openDialog("codeDialog")->findChild<QLabel *>("codeHint")->text(),
             QStringLiteral("Sign in with the Google account you want to use, and approve the request."));
    openDialog("codeDialog")->findChild<QPushButton *>("cancelSignIn")->click();
    // After the cancel, the fake drive's poll is answered so the card can finish and stop being
    // busy.
    googleDrive.answerPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!google->isBusy(), 10000);
}

void TestSyncScreen::fileDialogsStartWhereSyncFilesLastWent()
{
    SyncDevice device;
    // The documents folder is the starting default, and transfer is where the export is saved.
    QVERIFY(QDir(device.dir.path()).mkpath(QStringLiteral("documents")));
    QVERIFY(QDir(device.dir.path()).mkpath(QStringLiteral("transfer")));
    SettingsStore store(device.dir.filePath(QStringLiteral("dialogs.json")));
    // Documents is the starting folder until a folder has been recorded through the settings file.
    LastFolders folders(device.dir.filePath(QStringLiteral("documents")), &store);
    // The platform's own dialogs, over the folders last used.
    DialogSaveLocationPicker savePicker(&folders);
    DialogFilePicker openPicker(&folders);
    FakeClipboard clipboard;
    SyncScreen screen(device.sync, {savePicker, openPicker, clipboard});
    screen.resize(600, 800);
    screen.show();

    // The save dialog first opens in the documents folder; the folder chosen is kept.
    screen.findChild<QPushButton *>("exportSyncFile")->click();
    QTRY_VERIFY_WITH_TIMEOUT(screen.findChild<QFileDialog *>("saveLocationPicker"), 10000);
    auto *save = screen.findChild<QFileDialog *>("saveLocationPicker");
    QCOMPARE(save->directory().absolutePath(), device.dir.filePath(QStringLiteral("documents")));
    const QString target = device.dir.filePath(QStringLiteral("transfer/out.peld"));
    // Switches to Qt's own dialog so the test can set its folder and file and accept it in code.
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setDirectory(device.dir.filePath(QStringLiteral("transfer")));
    save->selectFile(target);
    QMetaObject::invokeMethod(save, "accept");
    QTRY_VERIFY_WITH_TIMEOUT(!screen.isBusy(), 10000);
    QVERIFY(QFile::exists(target));

    // The open dialog then starts there.
    screen.findChild<QPushButton *>("importSyncFile")->click();
    QTRY_VERIFY_WITH_TIMEOUT(screen.findChild<QFileDialog *>("filePicker"), 10000);
    auto *open = screen.findChild<QFileDialog *>("filePicker");
    // The open dialog starts in the folder the export went to, not the documents default.
    QCOMPARE(open->directory().absolutePath(), device.dir.filePath(QStringLiteral("transfer")));
    // Rejecting cancels the import, and the screen must then leave its busy state.
    open->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.isBusy(), 10000);
}

// Generates a main that creates the application and runs each private slot in turn.
QTEST_MAIN(TestSyncScreen)
#include "tst_sync_screen.moc"
