/*
 * Tests the forgot-password screen opened from the lock screen on a ScreenStack: erasing
 * everything, recovering with a code, checks on the new password, failures and leaving the screen.
 * init builds an in-memory secret store and an auth service whose password is set up and
 * remembered. openFromLockScreen then shows the lock screen and opens the forgot screen through
 * its button. The lock screen's erase callback returns a task over a QPromise held in eraseRun,
 * which stays pending until a test finishes it or fails it. ManualDelay records each wait that is
 * asked for and releases all of them on finishAll, so the tests control when delays end.
 */
#include "core/errors.h"
#include "frame/lock/local_auth_service.h"
#include "core/task_future.h"
#include "support/lock_screen_parts.h"
#include "support/await.h"
#include "support/fake_biometric_service.h"
#include "support/manual_delay.h"
#include "support/memory_secret_store.h"
#include "ui/common/screen_stack.h"
#include "ui/lock/forgot_password_screen.h"
#include "ui/lock/lock_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace peld;
using peld::test::await;

class TestForgotPasswordScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eraseWord_data();
    void eraseWord();
    void withoutCodeOnlyErasing();
    void wrongCodesWaitThenCodeInLowerCaseRecovers();
    void newPasswordChecks();
    void eraseTurnsTheLockScreenIntoFirstRun();
    void failedEraseKeepsTheScreen();
    void backWithoutResult();

private:
    void openFromLockScreen();
    // Null when the top of the stack is not a ForgotPasswordScreen.
    ForgotPasswordScreen *forgot() const { return qobject_cast<ForgotPasswordScreen *>(stack->top()); }

    std::unique_ptr<test::MemorySecretStore> store;
    std::unique_ptr<LocalAuthService> auth;
    test::FakeBiometricService biometric;
    // requested() lists the milliseconds of each wait asked for; none ends until finishAll.
    test::ManualDelay delay;
    std::unique_ptr<ScreenStack> stack;
    LockScreen *lock = nullptr;
    std::unique_ptr<QSignalSpy> unlocked;
    std::shared_ptr<QPromise<void>> eraseRun; // the pending erase
    // Counts calls to the erase callback; reset in init.
    int erases = 0;
};

void TestForgotPasswordScreen::init()
{
    store = std::make_unique<test::MemorySecretStore>();
    auth = std::make_unique<LocalAuthService>(*store, Pbkdf2(1000));
    // Setting up and then remembering the password makes the lock screen start as set up, with
    // "forgotten one" already in its field.
    await(auth->setUp(QStringLiteral("forgotten one")));
    await(auth->rememberPassword(QStringLiteral("forgotten one")));
    erases = 0;
    eraseRun.reset();
}

void TestForgotPasswordScreen::cleanup()
{
    // The spy on the lock screen goes first, then the stack with its screens, then any waits still
    // pending are released.
    unlocked.reset();
    stack.reset();
    delay.finishAll();
}

void TestForgotPasswordScreen::openFromLockScreen()
{
    stack = std::make_unique<ScreenStack>();
    stack->resize(480, 900);
    lock = new LockScreen(
        *auth, biometric,
        [this](bool) {
            ++erases;
            eraseRun = std::make_shared<QPromise<void>>();
            eraseRun->start();
            return toTask(eraseRun->future());
        },
        delay);
    unlocked = std::make_unique<QSignalSpy>(lock, &LockScreen::unlocked);
    stack->resetTo(lock);
    stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack.get()));
    // isSetUp stays empty until it is known; the test waits for true.
    QTRY_COMPARE(lock->isSetUp(), std::optional<bool>(true));
    QTest::mouseClick(test::forgotButton(lock), Qt::LeftButton);
    QVERIFY(forgot());
    // hasCode is also empty until it is known; when a code exists, the code field takes focus.
    QTRY_VERIFY(forgot()->hasCode().has_value());
    if (forgot()->hasCode() == true)
        QTRY_VERIFY(forgot()->codeField()->hasFocus()); // typing goes straight into the code
}

// Accepted: "erase" in any case with spaces around it; refused: empty, short, extra words or a
// space inside.
void TestForgotPasswordScreen::eraseWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("ERASE") << "ERASE" << true;
    QTest::newRow("lower case") << "erase" << true;
    QTest::newRow("spaces around") << "  Erase " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("short") << "ERAS" << false;
    QTest::newRow("more words") << "ERASE NOW" << false;
    QTest::newRow("inner space") << "ER ASE" << false;
}

void TestForgotPasswordScreen::eraseWord()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    openFromLockScreen();
    ForgotPasswordScreen *screen = forgot();
    QVERIFY(!screen->eraseField()->isVisible()); // collapsed at first
    QTest::mouseClick(screen->eraseHeader(), Qt::LeftButton);
    QVERIFY(screen->eraseField()->isVisible());
    QVERIFY(!screen->eraseButton()->isEnabled());
    QTest::keyClicks(screen->eraseField(), text);
    QCOMPARE(screen->eraseButton()->isEnabled(), enabled);
    // Only the red button erases; Enter in the typed confirmation does nothing.
    QTest::keyClick(screen->eraseField(), Qt::Key_Return);
    QCOMPARE(erases, 0);
    QTest::mouseClick(screen->eraseButton(), Qt::LeftButton);
    QCOMPARE(erases, enabled ? 1 : 0);
}

void TestForgotPasswordScreen::withoutCodeOnlyErasing()
{
    openFromLockScreen();
    ForgotPasswordScreen *screen = forgot();
    QCOMPARE(screen->hasCode(), std::optional<bool>(false));
    QVERIFY(screen->noCodeText()->isVisible());
    QVERIFY(!screen->codeField()->isVisible());
    QVERIFY(!screen->newPasswordField()->isVisible());
    QVERIFY(screen->eraseHeader()->isVisible());
}

// Each wrong code asks for a longer wait, 1000 ms then 2000 ms, and the error appears only once
// that wait is released.
void TestForgotPasswordScreen::wrongCodesWaitThenCodeInLowerCaseRecovers()
{
    const QString code = await(auth->createRecoveryCode());
    openFromLockScreen();
    ForgotPasswordScreen *screen = forgot();
    QVERIFY(screen->codeField()->isVisible());
    QVERIFY(!screen->noCodeText()->isVisible());

    for (int attempt = 1; attempt <= 2; ++attempt) {
        screen->codeField()->clear();
        QTest::keyClicks(screen->codeField(), QStringLiteral("2222-2222-2222-2222-2222"));
        QTest::keyClick(screen->codeField(), Qt::Key_Return);
        QTRY_COMPARE(delay.requested().size(), attempt);
        // attempt * 1000: the first wrong code waits 1000 ms, the second 2000 ms.
        QCOMPARE(delay.requested().last(), attempt * 1000);
        QVERIFY(!screen->checkButton()->isEnabled());
        // During the wait the error stays empty and the check button stays disabled.
        QVERIFY(screen->codeError()->text().isEmpty()); // only after the wait
        delay.finishAll();
        QTRY_COMPARE(screen->codeError()->text(), QStringLiteral("That is not the recovery code."));
        QVERIFY(screen->checkButton()->isEnabled());
    }

    screen->codeField()->clear();
    // The code is typed in lower case without its dashes, and is still accepted; the form is 20
    // characters long.
    QTest::keyClicks(screen->codeField(), code.toLower().remove(QLatin1Char('-')));
    // The QCOMPARE at 613 depends on this copy seeing the field's overwritten text.
    const QString typedCode = screen->codeField()->text(); // shares the field's text
    QCOMPARE(typedCode.size(), 20);
    QTest::mouseClick(screen->checkButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->newPasswordField()->isVisible());
    QVERIFY(!screen->codeField()->isVisible());
    // The code has done its work: overwritten where the field kept it.
    QVERIFY(screen->codeField()->text().isEmpty());
    // 20 NUL characters show that the code was overwritten in place rather than only cleared from
    // the field.
    QCOMPARE(typedCode, QString(20, QChar(0)));

    QTest::keyClicks(screen->newPasswordField(), QStringLiteral("brand new pw"));
    // Return in the first password field does not submit.
    QTest::keyClick(screen->newPasswordField(), Qt::Key_Return); // nothing in this field
    QVERIFY(!screen->isBusy());
    QTest::keyClicks(screen->confirmField(), QStringLiteral("brand new pw"));
    const QStringList typed{screen->newPasswordField()->text(), screen->confirmField()->text()};
    QPointer<ForgotPasswordScreen> guard(screen);
    QTest::keyClick(screen->confirmField(), Qt::Key_Return);
    QTRY_COMPARE(unlocked->count(), 1); // recovered: the lock screen unlocks at once
    // "brand new pw" has 12 characters, so each copy now reads as 12 NULs.
    QCOMPARE(typed, QStringList(2, QString(12, QChar(0))));
    QCOMPARE(stack->top(), lock);
    QVERIFY(await(auth->verify(QStringLiteral("brand new pw"))));
    // Recovery leaves the code valid and clears the remembered password.
    QVERIFY(await(auth->verifyRecoveryCode(code))); // the code stays valid
    QVERIFY(!store->values.contains(QStringLiteral("auth.remembered")));
    // The screen is removed with deleteLater; flushing deferred deletes lets the guard confirm
    // that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TestForgotPasswordScreen::newPasswordChecks()
{
    const QString code = await(auth->createRecoveryCode());
    openFromLockScreen();
    ForgotPasswordScreen *screen = forgot();
    QTest::keyClicks(screen->codeField(), code);
    QTest::keyClick(screen->codeField(), Qt::Key_Enter);
    QTRY_VERIFY(screen->newPasswordField()->isVisible());

    // "short" fails the length rule before the mismatch with "other" is checked.
    QTest::keyClicks(screen->newPasswordField(), QStringLiteral("short"));
    QTest::keyClicks(screen->confirmField(), QStringLiteral("other"));
    QTest::mouseClick(screen->setPasswordButton(), Qt::LeftButton);
    QCOMPARE(screen->passwordError()->text(), QStringLiteral("Use at least 8 characters."));
    // 13 characters pass the length rule, leaving only the mismatch.
    screen->newPasswordField()->setText(QStringLiteral("long enough 1"));
    screen->confirmField()->setText(QStringLiteral("long enough 2"));
    QTest::mouseClick(screen->setPasswordButton(), Qt::LeftButton);
    QCOMPARE(screen->passwordError()->text(), QStringLiteral("Passwords do not match."));
    QVERIFY(!screen->isBusy());
    // The new password changed to match: the mismatch is withdrawn at the first key, from
    // the line and from the confirmation's description.
    screen->newPasswordField()->selectAll();
    QTest::keyClicks(screen->newPasswordField(), QStringLiteral("long enough 2"));
    QCOMPARE(screen->passwordError()->text(), QString());
    QVERIFY(!screen->passwordError()->isVisible());
    QVERIFY2(!screen->confirmField()->accessibleDescription().contains(QStringLiteral("do not match")),
             qPrintable(screen->confirmField()->accessibleDescription()));
    screen->newPasswordField()->setText(QStringLiteral("long enough 1"));

    screen->revealAction()->trigger();
    QCOMPARE(screen->newPasswordField()->echoMode(), QLineEdit::Normal);
    QCOMPARE(screen->confirmField()->echoMode(), QLineEdit::Normal);

    // The next store write fails, so setting the password reports an error and the old password
    // keeps working.
    store->failNext = 1;
    screen->confirmField()->setText(QStringLiteral("long enough 1"));
    QTest::mouseClick(screen->setPasswordButton(), Qt::LeftButton);
    QTRY_VERIFY(screen->passwordError()->text().startsWith(QLatin1String("Something went wrong: ")));
    QVERIFY(!screen->isBusy());
    QCOMPARE(unlocked->count(), 0);
    QVERIFY(await(auth->verify(QStringLiteral("forgotten one"))));
}

void TestForgotPasswordScreen::eraseTurnsTheLockScreenIntoFirstRun()
{
    openFromLockScreen();
    test::rememberBox(lock)->setChecked(true);
    ForgotPasswordScreen *screen = forgot();
    QTest::mouseClick(screen->eraseHeader(), Qt::LeftButton);
    QTest::keyClicks(screen->eraseField(), QStringLiteral("erase"));
    QTest::mouseClick(screen->eraseButton(), Qt::LeftButton);
    QCOMPARE(erases, 1);
    QVERIFY(screen->isBusy());
    QVERIFY(!screen->eraseButton()->isEnabled());
    // goBack refuses while the erase runs, and the screen stays on top.
    QVERIFY(!stack->goBack()); // cannot be left while erasing
    QCOMPARE(stack->top(), screen);

    // The store is cleared before the promise finishes, so the lock screen finds nothing set up.
    await(store->clearAll());
    eraseRun->finish();
    QTRY_COMPARE(stack->top(), lock);
    QCOMPARE(lock->isSetUp(), std::optional<bool>(false));
    QCOMPARE(lock->title(), QStringLiteral("Create a password"));
    QVERIFY(test::passwordField(lock)->text().isEmpty());
    QVERIFY(test::confirmField(lock)->text().isEmpty());
    // The first-run screen starts with empty fields, the box unchecked and no error.
    QVERIFY(!test::rememberBox(lock)->isChecked());
    QVERIFY(test::errorLabel(lock)->text().isEmpty());
    QVERIFY(!lock->isBusy());
    QCOMPARE(unlocked->count(), 0);
}

void TestForgotPasswordScreen::failedEraseKeepsTheScreen()
{
    openFromLockScreen();
    ForgotPasswordScreen *screen = forgot();
    QTest::mouseClick(screen->eraseHeader(), Qt::LeftButton);
    QTest::keyClicks(screen->eraseField(), QStringLiteral("ERASE"));
    QTest::mouseClick(screen->eraseButton(), Qt::LeftButton);
    // The UserError's text follows "Could not erase everything: ", and the typed word is kept so
    // the user can try again.
    eraseRun->setException(std::make_exception_ptr(UserError(QStringLiteral("The documents folder is locked."))));
    eraseRun->finish();
    QTRY_COMPARE(screen->eraseError()->text(),
                 QStringLiteral("Could not erase everything: The documents folder is locked."));
    QCOMPARE(stack->top(), screen);
    QVERIFY(!screen->isBusy());
    QVERIFY(screen->eraseButton()->isEnabled());
    QCOMPARE(screen->eraseField()->text(), QStringLiteral("ERASE"));
}

void TestForgotPasswordScreen::backWithoutResult()
{
    openFromLockScreen();
    // Escape pops the forgot screen and leaves the lock screen as it was, with the remembered
    // password still filled in.
    QTest::keyClick(forgot()->eraseField(), Qt::Key_Escape);
    QCOMPARE(stack->top(), lock);
    QCOMPARE(lock->isSetUp(), std::optional<bool>(true));
    QCOMPARE(unlocked->count(), 0);
    QCOMPARE(test::passwordField(lock)->text(), QStringLiteral("forgotten one")); // as it was
}

QTEST_MAIN(TestForgotPasswordScreen)
#include "tst_forgot_password_screen.moc"
