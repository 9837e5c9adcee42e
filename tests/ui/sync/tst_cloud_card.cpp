#include "sync/device_code_auth.h"
#include "ui/accessibility/announce.h"
#include "ui/common/theme.h"
#include "ui/sync/cloud_card.h"
#include "ui/sync/code_dialog.h"
#include "support/fake_clipboard.h"
#include "support/held_cloud_drive.h"
#include "support/manual_delay.h"
#include "support/memory_cloud_storage.h"
#include "support/memory_secret_store.h"
#include "support/open_dialog.h"
#include "support/settle.h"
#include "support/sync_fixture.h"
#include "support/test_pictures.h"
#include "sync/drive_sync_service.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace peld;
using namespace peld::test;

Q_DECLARE_METATYPE(peld::CloudSyncResult)
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString nothingLost = QStringLiteral("Nothing is lost. Run the sync again to carry on.");

// A card as the sync screen gives it, shown.
struct Shown {
    FakeClipboard clipboard;
    std::unique_ptr<CloudCard> card;

    explicit Shown(CloudSyncService &drive)
    {
        card = std::make_unique<CloudCard>(drive,
                                           CloudCard::Presentation{QStringLiteral("cloud_sync"),
                                                                   QStringLiteral("Keeps this device in step."),
                                                                   QStringLiteral("Use your own account.")},
                                           clipboard);
        card->resize(600, 400);
        card->show();
    }

    template <typename T = QWidget>
    T *part(const char *name) const
    {
        return card->findChild<T *>(QLatin1String(name));
    }
    bool visible(const char *name) const { return part(name)->isVisibleTo(card.get()); }
    QString text(const char *name) const { return part<QLabel>(name)->text(); }
    void press(const char *name) const
    {
        QPushButton *button = part<QPushButton>(name);
        QVERIFY2(button->isVisible() && button->isEnabled(), name);
        button->click();
    }
};

TableSummary table(const QString &label, int added, int updated, int unchanged, int skipped = 0)
{
    TableSummary t;
    t.label = label;
    t.added = added;
    t.updated = updated;
    t.unchanged = unchanged;
    t.skipped = skipped;
    return t;
}

CloudSyncResult result(std::optional<SyncSummary> summary, int downloaded, int uploaded, int remoteDeleted = 0,
                       int localRemoved = 0)
{
    CloudSyncResult r;
    r.summary = std::move(summary);
    r.downloaded = downloaded;
    r.uploaded = uploaded;
    r.remoteDeleted = remoteDeleted;
    r.localRemoved = localRemoved;
    return r;
}

SyncSummary summary(QList<TableSummary> tables, QStringList newTypes = {})
{
    SyncSummary s;
    s.tables = std::move(tables);
    s.newVehicleTypes = std::move(newTypes);
    s.filesCopied = 2; // the card names downloads its own way, never as "Files: ..."
    s.backupPath = QStringLiteral("/tmp/backups/before-import.json");
    return s;
}

CodeDialog *waitForCodeDialog()
{
    if (!QTest::qWaitFor([] { return openDialog("codeDialog") != nullptr; }, kWaitMs))
        return nullptr;
    return qobject_cast<CodeDialog *>(openDialog("codeDialog"));
}

} // namespace

class TestCloudCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(buildAppTheme()); }
    void showsTheSignInState_data();
    void showsTheSignInState();
    void signInThroughTheCodeDialog_data();
    void signInThroughTheCodeDialog();
    void closingTheCodeDialogCancels_data();
    void closingTheCodeDialogCancels();
    void aPollUnderWayStillSignsIn();
    void signInFailuresEndAsAMessage_data();
    void signInFailuresEndAsAMessage();
    void closingTheCardStopsThePolling();
    void syncShowsProgressThenTheOutcome_data();
    void syncShowsProgressThenTheOutcome();
    void syncFailuresByKind_data();
    void syncFailuresByKind();
    void aRunOutlivesItsCard();
    void signOutAsksFirst_data();
    void signOutAsksFirst();
    void theOtherCardStaysUsable();
    void realRunsBetweenTwoDevices();
    void aRunOfEitherDriveRefusesTheOther();
    void outcomesAreHeardWhereTheKeyboardStays_data();
    void outcomesAreHeardWhereTheKeyboardStays();
    void aCopyWithoutAClientIdSaysSoBeforeSignIn();
};

void TestCloudCard::showsTheSignInState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<std::optional<QString>>("account");
    QTest::addColumn<QString>("shown");

    QTest::newRow("signed out") << "OneDrive" << false << std::optional<QString>() << "Sign in to OneDrive";
    QTest::newRow("signed out of Google Drive")
        << "Google Drive" << false << std::optional<QString>() << "Sign in to Google Drive";
    QTest::newRow("signed in without a label") << "OneDrive" << true << std::optional<QString>() << "Signed in";
    QTest::newRow("signed in as someone")
        << "Google Drive" << true << std::optional<QString>("sam@example.com") << "Signed in as sam@example.com";
}

void TestCloudCard::showsTheSignInState()
{
    QFETCH(QString, name);
    QFETCH(bool, signedIn);
    QFETCH(std::optional<QString>, account);
    QFETCH(QString, shown);

    HeldCloudDrive drive(name, signedIn);
    drive.account = account;
    drive.holdSignInQuestion = true;
    Shown shownCard(drive);
    QCOMPARE(shownCard.text("cardTitle"), name + " sync");
    QCOMPARE(shownCard.text("cardDescription"), QStringLiteral("Keeps this device in step."));
    // Until the sign-in state is known: a progress bar and no buttons.
    QVERIFY(shownCard.visible("loadingBar"));
    QVERIFY(!shownCard.visible("signIn") && !shownCard.visible("syncNow"));

    drive.answerSignInQuestion();
    QTRY_VERIFY_WITH_TIMEOUT(shownCard.card->isLoaded(), kWaitMs);
    QVERIFY(!shownCard.visible("loadingBar"));
    QCOMPARE(shownCard.visible("signIn"), !signedIn);
    QCOMPARE(shownCard.visible("syncNow"), signedIn);
    QCOMPARE(shownCard.visible("signOut"), signedIn);
    if (signedIn)
        QCOMPARE(shownCard.text("signedInText"), shown);
    else
        QCOMPARE(shownCard.part<QPushButton>("signIn")->text(), shown);
    QVERIFY(!shownCard.visible("busyBar"));
    QVERIFY(!shownCard.visible("messageText"));
    QVERIFY(!shownCard.visible("resultText"));
}

void TestCloudCard::signInThroughTheCodeDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contacting");
    QTest::newRow("OneDrive") << "OneDrive" << "Contacting Microsoft...";
    QTest::newRow("Google Drive") << "Google Drive" << "Contacting Google...";
}

void TestCloudCard::signInThroughTheCodeDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, contacting);

    HeldCloudDrive drive(name);
    drive.account = QStringLiteral("sam@example.com");
    // An address with markup in it shows as the characters it is.
    drive.code.verificationUri = QStringLiteral("https://login.example.com/device?<b>x</b>");
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    shown.press("signIn");

    CodeDialog *dialog = waitForCodeDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), "Sign in to " + name);
    QCOMPARE(dialog->addressLabel()->text(), drive.code.verificationUri);
    QCOMPARE(dialog->addressLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!dialog->addressLabel()->openExternalLinks());
    QVERIFY(!(dialog->addressLabel()->textInteractionFlags() & Qt::LinksAccessibleByMouse));
    QVERIFY(dialog->addressLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(dialog->codeLabel()->text(), QStringLiteral("WDJB-MJHT"));
    QVERIFY(dialog->codeLabel()->font().bold());
    QCOMPARE(dialog->findChild<QLabel *>("codeHint")->text(), QStringLiteral("Use your own account."));
    QCOMPARE(dialog->findChild<QLabel *>("waitingText")->text(), QStringLiteral("Waiting for you to sign in..."));
    QVERIFY(dialog->findChild<QWidget *>("signInSpinner")->isVisible());
    // The card waits, busy, with its buttons off.
    QVERIFY(shown.card->isBusy());
    QCOMPARE(shown.card->progress(), std::optional<QString>(contacting));
    QVERIFY(!shown.part<QPushButton>("signIn")->isEnabled());
    QVERIFY(drive.isPolling());

    dialog->copyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown.clipboard.texts, QStringList{QStringLiteral("WDJB-MJHT")}, kWaitMs);
    QVERIFY(dialog->isVisible());
    QVERIFY(!drive.cancelTestSays());

    drive.answerPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QVERIFY(openDialog("codeDialog") == nullptr);
    QVERIFY(shown.card->isSignedIn());
    QCOMPARE(shown.text("signedInText"), QStringLiteral("Signed in as sam@example.com"));
    QCOMPARE(shown.card->message(),
             std::optional<QString>("Signed in to " + name + ". Press \"Sync now\" to start."));
    QVERIFY(shown.visible("messageText"));
    QVERIFY(!shown.visible("busyBar"));
    QVERIFY(shown.part<QPushButton>("syncNow")->isEnabled());
}

void TestCloudCard::closingTheCodeDialogCancels_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window close button") << "close";
}

void TestCloudCard::closingTheCodeDialogCancels()
{
    QFETCH(QString, how);

    HeldCloudDrive drive(QStringLiteral("OneDrive"));
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    shown.press("signIn");
    CodeDialog *dialog = waitForCodeDialog();
    QVERIFY(dialog);

    if (how == QLatin1String("cancel"))
        dialog->cancelButton()->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
    // Gone at once, and the polling knows.
    QVERIFY(openDialog("codeDialog") == nullptr);
    QVERIFY(drive.cancelTestSays());
    // The poll in progress ends at its next cycle; until then the card stays busy.
    QVERIFY(shown.card->isBusy());

    drive.answerPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QVERIFY(!shown.card->isSignedIn());
    QVERIFY(!shown.card->message());
    QVERIFY(!shown.visible("messageText"));
    QVERIFY(shown.part<QPushButton>("signIn")->isEnabled());
}

void TestCloudCard::aPollUnderWayStillSignsIn()
{
    HeldCloudDrive drive(QStringLiteral("OneDrive"));
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    shown.press("signIn");
    CodeDialog *dialog = waitForCodeDialog();
    QVERIFY(dialog);
    dialog->cancelButton()->click();
    QVERIFY(drive.cancelTestSays());

    drive.bringTokens();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QVERIFY(shown.card->isSignedIn());
    QCOMPARE(shown.card->message(), std::optional<QString>("Signed in to OneDrive. Press \"Sync now\" to start."));
    QVERIFY(shown.visible("syncNow"));
}

void TestCloudCard::signInFailuresEndAsAMessage_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("message");

    QTest::newRow("no network at the start")
        << true << std::make_exception_ptr(CloudNetworkError("Could not reach Microsoft. Check your internet connection."))
        << "Could not reach Microsoft. Check your internet connection.";
    QTest::newRow("refused at the start")
        << true << std::make_exception_ptr(CloudAuthError("Could not start sign-in. (invalid_client)", false))
        << "Could not start sign-in. (invalid_client)";
    QTest::newRow("declined") << false << std::make_exception_ptr(CloudAuthError("Sign-in was declined.", false))
                              << "Sign-in was declined.";
    QTest::newRow("code expired")
        << false << std::make_exception_ptr(CloudAuthError("The code expired. Start the sign-in again.", false))
        << "The code expired. Start the sign-in again.";
    QTest::newRow("anything else") << false << std::make_exception_ptr(std::runtime_error("secret store locked"))
                                   << "Sign-in failed: secret store locked";
}

void TestCloudCard::signInFailuresEndAsAMessage()
{
    QFETCH(bool, atStart);
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, message);

    HeldCloudDrive drive(QStringLiteral("OneDrive"));
    if (atStart)
        drive.beginFailure = error;
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    shown.press("signIn");
    if (!atStart) {
        QVERIFY(waitForCodeDialog());
        drive.failPoll(error);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QVERIFY(openDialog("codeDialog") == nullptr);
    QCOMPARE(shown.card->message(), std::optional<QString>(message));
    QCOMPARE(shown.text("messageText"), message);
    QVERIFY(shown.part<QLabel>("messageText")->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(!shown.card->isSignedIn());
    QVERIFY(shown.part<QPushButton>("signIn")->isEnabled());
}

void TestCloudCard::closingTheCardStopsThePolling()
{
    HeldCloudDrive drive(QStringLiteral("OneDrive"));
    auto shown = std::make_unique<Shown>(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown->card->isLoaded(), kWaitMs);
    shown->press("signIn");
    QVERIFY(waitForCodeDialog());
    QVERIFY(!drive.cancelTestSays());

    // The screen goes (a lock, say): its dialog with it, and the polling stops.
    shown.reset();
    settle();
    QVERIFY(openDialog("codeDialog") == nullptr);
    QVERIFY(drive.cancelTestSays());
    // Whatever the last poll brings lands nowhere.
    drive.bringTokens();
    settle();
}

void TestCloudCard::syncShowsProgressThenTheOutcome_data()
{
    QTest::addColumn<CloudSyncResult>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lines");

    QTest::newRow("first sync to an empty drive")
        << result(std::nullopt, 0, 3) << "Sync complete: 0 record changes, 0 files downloaded, 3 uploaded." << "";
    QTest::newRow("one of each in the singular")
        << result(summary({table("Vehicles", 1, 0, 4)}), 1, 0)
        << "Sync complete: 1 record change, 1 file downloaded, 0 uploaded." << "Vehicles: 1 added, 0 updated, 4 unchanged";
    QTest::newRow("skipped only when some were")
        << result(summary({table("Vehicles", 0, 2, 1), table("Fuel records", 1, 0, 0, 2)}), 2, 1)
        << "Sync complete: 3 record changes, 2 files downloaded, 1 uploaded."
        << "Vehicles: 0 added, 2 updated, 1 unchanged\nFuel records: 1 added, 0 updated, 0 unchanged, 2 skipped";
    QTest::newRow("new types and deleted files")
        << result(summary({table("Vehicles", 1, 0, 0)}, {QStringLiteral("Tractor"), QStringLiteral("Quad")}), 0, 0, 1, 2)
        << "Sync complete: 1 record change, 0 files downloaded, 0 uploaded."
        << "Vehicles: 1 added, 0 updated, 0 unchanged\nNew vehicle types: Tractor, Quad\n"
           "Deleted files removed: 2 here, 1 in OneDrive";
    SyncSummary cut = summary({table("Vehicles", 1, 0, 0), table("Service records", 0, 0, 0, 1)});
    cut.recordNotes = {QStringLiteral("Vehicle \"AB12 CDE\": model cut to 255 characters"),
                       QStringLiteral("Service record of 1 Feb 2026 was left out: its id is longer than any PELD makes")};
    QTest::newRow("records cut or left out are named")
        << result(cut, 0, 0) << "Sync complete: 1 record change, 0 files downloaded, 0 uploaded."
        << "Vehicles: 1 added, 0 updated, 0 unchanged\nService records: 0 added, 0 updated, 0 unchanged, 1 skipped\n"
           "Vehicle \"AB12 CDE\": model cut to 255 characters\n"
           "Service record of 1 Feb 2026 was left out: its id is longer than any PELD makes";
    SyncSummary lost = summary({table("Photos", 0, 0, 1)});
    lost.lostNotPictures = 1;
    lost.lostCopiesIn = QStringLiteral("OneDrive");
    QTest::newRow("a lost photo the drive holds no picture of")
        << result(lost, 0, 0) << "Sync complete: 0 record changes, 0 files downloaded, 0 uploaded."
        << "Photos: 0 added, 0 updated, 1 unchanged\n"
           "1 lost photo was not put back: its copy in OneDrive is not a picture";
    QTest::newRow("deleted files counted without a merge are not shown")
        << result(std::nullopt, 0, 0, 1, 1) << "Sync complete: 0 record changes, 0 files downloaded, 0 uploaded."
        << "";
}

void TestCloudCard::syncShowsProgressThenTheOutcome()
{
    QFETCH(CloudSyncResult, outcome);
    QFETCH(QString, message);
    QFETCH(QString, lines);

    HeldCloudDrive drive(QStringLiteral("OneDrive"), true);
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    shown.press("syncNow");
    QVERIFY(drive.isRunning());
    QVERIFY(shown.card->isBusy());
    QCOMPARE(shown.text("progressText"), QStringLiteral("Starting..."));
    QVERIFY(shown.visible("busyBar"));
    QVERIFY(shown.visible("keepOpenText"));
    QCOMPARE(shown.text("keepOpenText"),
             QStringLiteral("Keep PELD open and the screen on until this finishes. If it is interrupted, just run it "
                            "again."));
    QVERIFY(!shown.part<QPushButton>("syncNow")->isEnabled());
    QVERIFY(!shown.part<QPushButton>("signOut")->isEnabled());

    drive.report(QStringLiteral("Uploading photo 2 of 7..."));
    QCOMPARE(shown.text("progressText"), QStringLiteral("Uploading photo 2 of 7..."));

    drive.finishRun(outcome);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QVERIFY(!shown.visible("busyBar"));
    QVERIFY(!shown.card->progress());
    QCOMPARE(shown.text("messageText"), message);
    QCOMPARE(shown.visible("resultText"), !lines.isEmpty());
    if (!lines.isEmpty())
        QCOMPARE(shown.text("resultText"), lines);
    QVERIFY(shown.part<QPushButton>("syncNow")->isEnabled());

    // The next action starts afresh.
    shown.press("syncNow");
    QVERIFY(!shown.card->message());
    QVERIFY(!shown.card->result());
    QVERIFY(!shown.visible("resultText"));
    drive.failRun(std::make_exception_ptr(CloudError("Could not reach OneDrive.")));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
}

void TestCloudCard::syncFailuresByKind_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("signedInAfter");

    QTest::newRow("refused refresh")
        << std::make_exception_ptr(CloudAuthError("Your OneDrive sign-in has expired. Please sign in again.", true))
        << "Your OneDrive sign-in has expired. Please sign in again." << false;
    QTest::newRow("refresh failed for now")
        << std::make_exception_ptr(CloudAuthError("Could not refresh the sign-in. (temporarily_unavailable)", false))
        << "Could not refresh the sign-in. (temporarily_unavailable)" << true;
    QTest::newRow("refused document")
        << std::make_exception_ptr(SyncError("This sync file comes from a newer version of PELD. Update PELD first."))
        << "This sync file comes from a newer version of PELD. Update PELD first." << true;
    QTest::newRow("cloud request") << std::make_exception_ptr(CloudError("Could not reach OneDrive."))
                                   << "Could not reach OneDrive.\n" + nothingLost << true;
    QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("No space left on device"))
                                   << "Sync failed: No space left on device\n" + nothingLost << true;
}

void TestCloudCard::syncFailuresByKind()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, message);
    QFETCH(bool, signedInAfter);

    HeldCloudDrive drive(QStringLiteral("OneDrive"), true);
    drive.account = QStringLiteral("sam@example.com");
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    shown.press("syncNow");
    drive.failRun(error);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QCOMPARE(shown.text("messageText"), message);
    QVERIFY(!shown.card->result());
    QCOMPARE(shown.card->isSignedIn(), signedInAfter);
    QCOMPARE(shown.visible("signIn"), !signedInAfter);
    QCOMPARE(shown.visible("syncNow"), signedInAfter);
}

void TestCloudCard::aRunOutlivesItsCard()
{
    HeldCloudDrive drive(QStringLiteral("OneDrive"), true);
    auto first = std::make_unique<Shown>(drive);
    QTRY_VERIFY_WITH_TIMEOUT(first->card->isLoaded(), kWaitMs);
    first->press("syncNow");
    // The sync screen closes during the run: the run goes on.
    first.reset();
    QVERIFY(drive.isRunning());
    drive.report(QStringLiteral("Downloading photo 1 of 2..."));

    // Reopened, the card is fresh, and the run still under way refuses a second one.
    Shown second(drive);
    QTRY_VERIFY_WITH_TIMEOUT(second.card->isLoaded(), kWaitMs);
    QVERIFY(!second.card->isBusy());
    QVERIFY(!second.card->message());
    drive.report(QStringLiteral("Downloading photo 2 of 2..."));
    QVERIFY(!second.card->progress());
    second.press("syncNow");
    QTRY_VERIFY_WITH_TIMEOUT(!second.card->isBusy(), kWaitMs);
    QCOMPARE(second.text("messageText"), "A sync is already running.\n" + nothingLost);

    // The first run's outcome reaches neither card.
    drive.finishRun(result(std::nullopt, 2, 0));
    settle();
    QCOMPARE(second.text("messageText"), "A sync is already running.\n" + nothingLost);
    QVERIFY(!second.card->result());
}

void TestCloudCard::signOutAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("Sign out") << "accept" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
}

void TestCloudCard::signOutAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, signedOut);

    HeldCloudDrive drive(QStringLiteral("Google Drive"), true);
    drive.account = QStringLiteral("sam@example.com");
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    // A finished sync's outcome is on the card.
    shown.press("syncNow");
    drive.finishRun(result(summary({table("Vehicles", 1, 0, 0)}), 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.card->isBusy(), kWaitMs);
    QVERIFY(shown.card->result());

    shown.press("signOut");
    QTRY_VERIFY_WITH_TIMEOUT(openDialog("confirmDialog") != nullptr, kWaitMs);
    QDialog *dialog = openDialog("confirmDialog");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Sign out of Google Drive?"));
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(
        QStringLiteral("Your data stays on this device and in Google Drive. You can sign in again at any time.")));
    QCOMPARE(dialog->findChild<QAbstractButton *>("accept")->text(), QStringLiteral("Sign out"));
    QCOMPARE(dialog->findChild<QAbstractButton *>("cancel")->text(), QStringLiteral("Cancel"));
    if (answer == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->findChild<QAbstractButton *>(answer)->click();
    QTRY_VERIFY_WITH_TIMEOUT(openDialog("confirmDialog") == nullptr, kWaitMs);
    settle();

    QCOMPARE(drive.signOuts, signedOut ? 1 : 0);
    QCOMPARE(shown.card->isSignedIn(), !signedOut);
    QCOMPARE(shown.visible("signIn"), signedOut);
    QCOMPARE(shown.card->account().has_value(), !signedOut);
    QCOMPARE(shown.card->result().has_value(), !signedOut);
    QCOMPARE(shown.visible("messageText"), !signedOut);
}

void TestCloudCard::theOtherCardStaysUsable()
{
    HeldCloudDrive oneDrive(QStringLiteral("OneDrive"), true);
    HeldCloudDrive googleDrive(QStringLiteral("Google Drive"));
    Shown one(oneDrive);
    Shown google(googleDrive);
    QTRY_VERIFY_WITH_TIMEOUT(one.card->isLoaded() && google.card->isLoaded(), kWaitMs);
    one.press("syncNow");
    QVERIFY(one.card->isBusy());
    QVERIFY(!google.card->isBusy());
    QVERIFY(google.part<QPushButton>("signIn")->isEnabled());
    oneDrive.finishRun(result(std::nullopt, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!one.card->isBusy(), kWaitMs);
}

namespace {

// A device's drive: the real sync run over a drive held in memory, signed in.
struct RealDrive {
    HeldCloudDrive auth;
    DriveSyncService service;

    RealDrive(SyncDevice &device, MemoryCloudStorage &storage, const QString &name)
        : auth(name, true), service(device.sync, auth, storage, name)
    {
    }
};

void addPhoto(SyncDevice &device, const QString &id, const QString &fileName)
{
    device.put(device.db->vehiclePhotos(), samplePhoto(id, QStringLiteral("v1"), fileName, at(60)));
    writeFile(device.photoPath(fileName), pictureFor(fileName, int(qHash(id) % 97)));
}

QString syncThrough(Shown &shown)
{
    if (!QTest::qWaitFor([&] { return shown.card->isLoaded(); }, kWaitMs))
        return QStringLiteral("(never loaded)");
    shown.card->syncNow();
    if (!QTest::qWaitFor([&] { return !shown.card->isBusy(); }, kWaitMs))
        return QStringLiteral("(still running)");
    return shown.card->message().value_or(QString());
}

} // namespace

void TestCloudCard::realRunsBetweenTwoDevices()
{
    MemoryCloudStorage drive;
    SyncDevice first;
    SyncDevice second;
    for (SyncDevice *device : {&first, &second})
        device->put(device->db->vehicles(), sampleVehicle(QStringLiteral("v1"), at(0)));
    addPhoto(first, QStringLiteral("p1"), QStringLiteral("4f6c1a2e-8d3b-4e8a-9c1f-2b7d5e6a9c01.jpg"));
    addPhoto(first, QStringLiteral("p2"), QStringLiteral("0b9e3d4c-5a6f-4b7c-8d9e-1f2a3b4c5d6e.png"));

    // The first sync to an empty drive: nothing merged, every file sent, no table lines.
    RealDrive firstDrive(first, drive, QStringLiteral("OneDrive"));
    Shown onFirst(firstDrive.service);
    QCOMPARE(syncThrough(onFirst), QStringLiteral("Sync complete: 0 record changes, 0 files downloaded, 2 uploaded."));
    QVERIFY(!onFirst.visible("resultText"));
    QVERIFY(drive.files.contains(QStringLiteral("records.json")));

    // The other device has the vehicle already and lacks one photo.
    addPhoto(second, QStringLiteral("p2"), QStringLiteral("0b9e3d4c-5a6f-4b7c-8d9e-1f2a3b4c5d6e.png"));
    RealDrive secondDrive(second, drive, QStringLiteral("OneDrive"));
    Shown onSecond(secondDrive.service);
    QCOMPARE(syncThrough(onSecond), QStringLiteral("Sync complete: 1 record change, 1 file downloaded, 0 uploaded."));
    QVERIFY(onSecond.text("resultText").contains(QStringLiteral("Photos: 1 added, 0 updated, 1 unchanged")));
    QVERIFY(!onSecond.text("resultText").contains(QStringLiteral("skipped")));
    QVERIFY(QFile::exists(second.photoPath(QStringLiteral("4f6c1a2e-8d3b-4e8a-9c1f-2b7d5e6a9c01.jpg"))));
}

void TestCloudCard::aRunOfEitherDriveRefusesTheOther()
{
    SyncDevice device;
    MemoryCloudStorage oneDriveFiles;
    MemoryCloudStorage googleDriveFiles;
    QPromise<void> gate;
    gate.start();
    oneDriveFiles.gate = gate.future();
    RealDrive oneDrive(device, oneDriveFiles, QStringLiteral("OneDrive"));
    RealDrive googleDrive(device, googleDriveFiles, QStringLiteral("Google Drive"));
    Shown one(oneDrive.service);
    Shown google(googleDrive.service);
    QTRY_VERIFY_WITH_TIMEOUT(one.card->isLoaded() && google.card->isLoaded(), kWaitMs);

    one.press("syncNow");
    QTRY_COMPARE_WITH_TIMEOUT(one.card->progress(), std::optional<QString>("Checking OneDrive..."), kWaitMs);
    QCOMPARE(syncThrough(google), "A sync is already running.\n" + nothingLost);
    QVERIFY(googleDriveFiles.calls.isEmpty());
    QVERIFY(one.card->isBusy());

    gate.finish();
    QTRY_VERIFY_WITH_TIMEOUT(!one.card->isBusy(), kWaitMs);
    QCOMPARE(one.card->message(),
             std::optional<QString>("Sync complete: 0 record changes, 0 files downloaded, 0 uploaded."));
}

void TestCloudCard::outcomesAreHeardWhereTheKeyboardStays_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("landing");
    QTest::addColumn<QString>("heard");
    QTest::newRow("sign-in refused") << "refused" << "signIn" << "signIn" << builtWithoutClientIdText("OneDrive");
    QTest::newRow("sync complete") << "sync" << "syncNow" << "syncNow"
                                   << "Sync complete: 0 record changes, 0 files downloaded, 3 uploaded.";
    QTest::newRow("sign-in expired during a sync") << "expired" << "syncNow" << "signIn"
                                                   << "Your OneDrive sign-in has expired. Please sign in again.";
    QTest::newRow("signed out") << "sign out" << "signOut" << "signIn" << "Signed out of OneDrive.";
}

void TestCloudCard::outcomesAreHeardWhereTheKeyboardStays()
{
    QFETCH(QString, action);
    QFETCH(QString, pressed);
    QFETCH(QString, landing);
    QFETCH(QString, heard);

    // Two cards, as on the sync screen: the keyboard must not go on to the other one.
    HeldCloudDrive drive(QStringLiteral("OneDrive"), action != QLatin1String("refused"));
    HeldCloudDrive other(QStringLiteral("Google Drive"));
    if (action == QLatin1String("refused"))
        drive.beginFailure = std::make_exception_ptr(CloudAuthError(builtWithoutClientIdText("OneDrive"), false));
    FakeClipboard clipboard;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    const CloudCard::Presentation look{QStringLiteral("cloud_sync"), QStringLiteral("Keeps this device in step."),
                                       QStringLiteral("Use your own account.")};
    auto *card = new CloudCard(drive, look, clipboard);
    layout->addWidget(card);
    layout->addWidget(new CloudCard(other, look, clipboard));
    window.resize(600, 800);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY_WITH_TIMEOUT(card->isLoaded(), kWaitMs);
    auto *button = card->findChild<QPushButton *>(pressed);
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    auto *message = card->findChild<QLabel *>(QStringLiteral("messageText"));
    const int said = announcementsOf(message);
    QTest::keyClick(button, Qt::Key_Space);
    if (action == QLatin1String("sync")) {
        drive.finishRun(result(std::nullopt, 0, 3));
    } else if (action == QLatin1String("expired")) {
        drive.failRun(std::make_exception_ptr(
            CloudAuthError(QStringLiteral("Your OneDrive sign-in has expired. Please sign in again."), true)));
    } else if (action == QLatin1String("sign out")) {
        QTRY_VERIFY_WITH_TIMEOUT(openDialog("confirmDialog") != nullptr, kWaitMs);
        openDialog("confirmDialog")->findChild<QAbstractButton *>("accept")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!card->isSignedIn(), kWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!card->isBusy(), kWaitMs);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->findChild<QPushButton *>(landing)));
    if (action == QLatin1String("sign out")) {
        // Said without a line on the card: the first utterance of the window that names it.
        QTRY_VERIFY([&] {
            for (QWidget *w : window.findChildren<QWidget *>())
                if (w->accessibleName() == heard)
                    return true;
            return false;
        }());
    } else {
        QCOMPARE(message->text(), heard);
        QTRY_COMPARE(announcementsOf(message), said + 1);
    }
}

void TestCloudCard::aCopyWithoutAClientIdSaysSoBeforeSignIn()
{
    // The real sign-in knows it from its provider's client id.
    MemorySecretStore secrets;
    SystemClock clock;
    ManualDelay delay;
    CloudProvider provider = CloudProvider::oneDrive();
    provider.clientId.clear();
    QCOMPARE(DeviceCodeAuth(provider, secrets, clock, delay).cannotSignIn(), builtWithoutClientIdText("OneDrive"));
    provider.clientId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    QCOMPARE(DeviceCodeAuth(provider, secrets, clock, delay).cannotSignIn(), std::nullopt);
    HeldCloudDrive drive(QStringLiteral("OneDrive"));
    drive.cannotSignInAnswer = builtWithoutClientIdText("OneDrive");
    Shown shown(drive);
    QTRY_VERIFY_WITH_TIMEOUT(shown.card->isLoaded(), kWaitMs);
    QVERIFY(shown.visible("cannotSignInText"));
    QCOMPARE(shown.text("cannotSignInText"), builtWithoutClientIdText("OneDrive"));
    // Heard with the button as the keyboard comes to it.
    QCOMPARE(shown.part<QPushButton>("signIn")->accessibleDescription(), builtWithoutClientIdText("OneDrive"));
    // ...and only there: the line is a paragraph, not one of the loose labels a screen
    // reader reads out with the card around the button.
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(shown.part<QLabel>("cannotSignInText"));
    QCOMPARE(line->role(), QAccessible::Paragraph);
    QCOMPARE(line->text(QAccessible::Name), builtWithoutClientIdText("OneDrive"));
    HeldCloudDrive able(QStringLiteral("Google Drive"));
    Shown other(able);
    QTRY_VERIFY_WITH_TIMEOUT(other.card->isLoaded(), kWaitMs);
    QVERIFY(!other.part<QLabel>("cannotSignInText"));
}

QTEST_MAIN(TestCloudCard)
#include "tst_cloud_card.moc"
