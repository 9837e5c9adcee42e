#include "frame/lock/local_auth_service.h"
#include "support/await.h"
#include "support/fake_biometric_service.h"
#include "support/memory_secret_store.h"
#include "support/open_dialog.h"
#include "support/settle.h"
#include "support/shown_notice.h"
#include "ui/common/notice.h"
#include "ui/common/theme.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/toggle_switch.h"
#include "ui/lock/biometric_tile.h"
#include "ui/lock/recovery_code_tile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace peld;
using peld::test::noticeText;
using peld::test::await;
using peld::test::openDialog;

namespace {

QPushButton *button(QWidget *in, const QString &text)
{
    for (auto *b : in->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestLockSettingsRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void biometricRowWithoutACheck_data();
    void biometricRowWithoutACheck();
    void turningBiometricOn_data();
    void turningBiometricOn();
    void turningBiometricOff();
    void recoveryCodeIsCreatedShownAndReplaced();
    void failedRecoveryCodeSaysSo();
    void recoveryRowIconsFollowTheDisplayMode();

private:
    std::unique_ptr<test::MemorySecretStore> store;
    std::unique_ptr<LocalAuthService> auth;
    test::FakeBiometricService biometric;
};

void TestLockSettingsRows::init()
{
    store = std::make_unique<test::MemorySecretStore>();
    auth = std::make_unique<LocalAuthService>(*store, Pbkdf2(1000));
    await(auth->setUp(QStringLiteral("settings pw")));
    biometric = {};
}

void TestLockSettingsRows::biometricRowWithoutACheck_data()
{
    QTest::addColumn<bool>("plainStore");
    QTest::addColumn<QString>("description");
    QTest::newRow("no platform check") << false
                                       << "Not available on this device (set up a fingerprint, face or Windows Hello "
                                          "first).";
    QTest::newRow("plain file store") << true
                                      << "Not offered on this device: without a protected secret store your password "
                                         "would be kept in a plain file.";
}

void TestLockSettingsRows::biometricRowWithoutACheck()
{
    QFETCH(bool, plainStore);
    QFETCH(QString, description);
    if (plainStore) {
        store = std::make_unique<test::MemorySecretStore>(false);
        auth = std::make_unique<LocalAuthService>(*store, Pbkdf2(1000));
    } else {
        biometric.isAvailable = false;
    }
    BiometricTile tile(*auth, biometric);
    tile.show();
    QTRY_COMPARE(tile.block()->description(), description);
    QCOMPARE(tile.block()->title(), QStringLiteral("Unlock with fingerprint / Windows Hello"));
    QVERIFY(!tile.block()->toggle()->isEnabled());
    QTest::mouseClick(tile.block()->word(), Qt::LeftButton);
    QVERIFY(!openDialog("biometricPasswordDialog"));
}

void TestLockSettingsRows::turningBiometricOn_data()
{
    QTest::addColumn<QString>("typed"); // empty: the dialog is cancelled
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("checks");
    using O = test::FakeBiometricService::Outcome;
    QTest::newRow("cancelled") << "" << int(O::succeed) << "" << false << 0;
    QTest::newRow("wrong password") << "not it" << int(O::succeed)
                                    << "That password is not correct. Nothing was changed." << false << 0;
    QTest::newRow("check failed") << "settings pw" << int(O::fail)
                                  << "Biometric check was not completed. Nothing was changed." << false << 1;
    QTest::newRow("check cancelled") << "settings pw" << int(O::cancel)
                                     << "Biometric check was not completed. Nothing was changed." << false << 1;
    QTest::newRow("on") << "settings pw" << int(O::succeed) << "Biometric unlock is on." << true << 1;
}

void TestLockSettingsRows::turningBiometricOn()
{
    QFETCH(QString, typed);
    QFETCH(int, outcome);
    QFETCH(QString, notice);
    QFETCH(bool, on);
    QFETCH(int, checks);
    biometric.outcome = test::FakeBiometricService::Outcome(outcome);
    QWidget window;
    window.resize(500, 400);
    auto *tile = new BiometricTile(*auth, biometric, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(tile->block()->toggle()->isEnabled());
    QVERIFY(tile->block()->description().startsWith(QLatin1String("Adds an unlock button")));

    QTest::mouseClick(tile->block()->toggle(), Qt::LeftButton);
    QDialog *dialog = openDialog("biometricPasswordDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Turn on biometric unlock"));
    auto *field = dialog->findChild<QLineEdit *>();
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    if (typed.isEmpty()) {
        QTest::mouseClick(button(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
    } else {
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }
    if (notice.isEmpty()) {
        test::settle();
        QVERIFY(noticeText(&window).isEmpty());
    } else {
        QTRY_COMPARE(noticeText(&window), notice);
    }
    QTRY_VERIFY(!tile->isBusy());
    QTRY_COMPARE(tile->block()->value(), on);
    QCOMPARE(biometric.reasons.size(), checks);
    if (checks)
        QCOMPARE(biometric.reasons.first(), QStringLiteral("Confirm to turn on biometric unlock for PELD"));
    QCOMPARE(await(auth->biometricPassword()).has_value(), on);
    QCOMPARE(tile->block()->word()->text(), on ? QStringLiteral("On") : QStringLiteral("Off"));
}

void TestLockSettingsRows::turningBiometricOff()
{
    await(auth->enableBiometric(QStringLiteral("settings pw")));
    QWidget window;
    auto *tile = new BiometricTile(*auth, biometric, &window);
    window.show();
    QTRY_VERIFY(tile->block()->value());
    QTest::mouseClick(tile->block()->word(), Qt::LeftButton);
    QTRY_COMPARE(noticeText(&window), QStringLiteral("Biometric unlock is off."));
    QTRY_VERIFY(!tile->block()->value());
    QVERIFY(!openDialog("biometricPasswordDialog")); // no confirmation asked
    QCOMPARE(await(auth->biometricPassword()), std::optional<QString>());
}

void TestLockSettingsRows::recoveryCodeIsCreatedShownAndReplaced()
{
    QWidget window;
    window.resize(500, 300);
    auto *tile = new RecoveryCodeTile(*auth, &window);
    tile->resize(500, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(tile->subtitle(),
                 QStringLiteral("Not created yet. Create one so a forgotten password does not mean losing your data."));

    QTest::mouseClick(tile, Qt::LeftButton); // no code yet: created at once
    QVERIFY(!openDialog("confirmDialog"));
    QDialog *shown = nullptr;
    QTRY_VERIFY((shown = openDialog("showCodeDialog")));
    // What the owner writes down, and the dialog's own text.
    const QString seen = shown->findChild<QLineEdit *>(QStringLiteral("code"))->text();
    const QString code(seen.constData(), seen.size());
    QVERIFY(await(auth->verifyRecoveryCode(code))); // stored before it is shown
    QCOMPARE(code.size(), 24);

    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("copy")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    QCOMPARE(noticeText(shown), QStringLiteral("Copied. Paste it somewhere safe."));

    auto *done = shown->findChild<QPushButton *>(QStringLiteral("done"));
    auto *stored = shown->findChild<QCheckBox *>();
    // The notice covers neither the tick nor Done, the two the owner needs next, nor the code.
    Notice *notice = Notice::of(shown);
    QVERIFY(notice && notice->isVisible());
    for (QWidget *next : std::initializer_list<QWidget *>{stored, done, shown->findChild<QLineEdit *>(QStringLiteral("code"))}) {
        const QRect place(next->mapTo(shown, QPoint(0, 0)), next->size());
        QVERIFY2(!notice->geometry().intersects(place), qPrintable(next->metaObject()->className()));
    }
    QVERIFY(!done->isEnabled());
    QTest::keyClick(shown, Qt::Key_Escape); // not without the tick
    QVERIFY(shown->isVisible());
    stored->click();
    QVERIFY(done->isEnabled());
    stored->click();
    QVERIFY(!done->isEnabled());
    stored->click();
    QTest::mouseClick(done, Qt::LeftButton);
    QTRY_COMPARE(tile->subtitle(), QStringLiteral("Created. Replace it if you have lost it."));
    // Shown once: once the dialog has gone, its characters are overwritten where they were.
    QCOMPARE(seen, QString(code.size(), QChar(0)));
    QCOMPARE(QGuiApplication::clipboard()->text(), code); // what the owner copied stays theirs

    // Replacing asks first; "Cancel" keeps the code.
    QTest::keyClick(tile, Qt::Key_Return);
    QDialog *ask = openDialog("confirmDialog");
    QVERIFY(ask);
    QCOMPARE(ask->windowTitle(), QStringLiteral("Replace recovery code?"));
    QTest::mouseClick(button(ask, QStringLiteral("Cancel")), Qt::LeftButton);
    test::settle();
    QVERIFY(!openDialog("showCodeDialog"));
    QVERIFY(await(auth->verifyRecoveryCode(code)));

    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_VERIFY((ask = openDialog("confirmDialog")));
    QTest::mouseClick(button(ask, QStringLiteral("Create new code")), Qt::LeftButton);
    QTRY_VERIFY((shown = openDialog("showCodeDialog")));
    const QString second = shown->findChild<QLineEdit *>(QStringLiteral("code"))->text();
    QVERIFY(second != code);
    QVERIFY(!await(auth->verifyRecoveryCode(code)));
    QVERIFY(await(auth->verifyRecoveryCode(second)));
    shown->findChild<QCheckBox *>()->click();
    QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("done")), Qt::LeftButton);
}

void TestLockSettingsRows::failedRecoveryCodeSaysSo()
{
    QWidget window;
    window.resize(500, 300);
    auto *tile = new RecoveryCodeTile(*auth, &window);
    tile->resize(500, 80);
    window.show();
    QTRY_VERIFY(tile->hasCode().has_value());
    store->failNext = 1;
    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_COMPARE(noticeText(&window), QStringLiteral("Could not create a recovery code: The secret store failed."));
    QVERIFY(!openDialog("showCodeDialog"));
    QVERIFY(!await(auth->hasRecoveryCode()));
}

// The colour of the most opaque pixel of a label's picture (the icon's own colour).
static QRgb iconColour(const QLabel *label)
{
    const QImage image = label->pixmap().toImage();
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    return best.rgb();
}

void TestLockSettingsRows::recoveryRowIconsFollowTheDisplayMode()
{
    applyTheme(buildAppTheme());
    QWidget window;
    auto *tile = new RecoveryCodeTile(*auth, &window);
    window.show();
    QList<QLabel *> icons;
    for (QLabel *label : tile->findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            icons.append(label);
    }
    QCOMPARE(icons.size(), 2); // the key and the chevron
    for (const Theme &theme : {buildDarkTheme(), buildAppTheme(), buildDarkTheme()}) {
        applyTheme(theme);
        for (QLabel *icon : icons)
            QCOMPARE(iconColour(icon), theme.onSurfaceVariant.rgb());
    }
    applyTheme(buildAppTheme());
}

QTEST_MAIN(TestLockSettingsRows)
#include "tst_lock_settings_rows.moc"
