#include "ui/accessibility/error_line.h"
#include "frame/lock/local_auth_service.h"
#include "core/task_future.h"
#include "support/lock_screen_parts.h"
#include "support/await.h"
#include "support/fake_biometric_service.h"
#include "support/manual_delay.h"
#include "support/memory_secret_store.h"
#include "ui/common/notice.h"
#include "ui/common/notice_host.h"
#include "ui/common/screen_stack.h"
#include "ui/lock/forgot_password_screen.h"
#include "ui/lock/lock_screen.h"
#include "platform/secret_store.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace peld;
using peld::test::await;

class TestLockScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRunCreatesThePassword();
    void firstRunChecks_data();
    void firstRunChecks();
    void tabGoesFieldToFieldAndTheEyeKeepsKeysOut();
    void closingWhileThePasswordIsMadeTouchesNothing();
    void wrongPasswordsWaitLongerAndDisableTheActions();
    void noticesKeepClearOfTheFooter();
    void rememberedPasswordIsFilledButNotRevealable();
    void untickingForgetsTheRememberedPassword();
    void plainFileStoreOffersNoRemembering();
    void biometricUnlockStartsByItself();
    void cancelledBiometricCheckLeavesTheButton();
    void staleBiometricPasswordIsSwitchedOff();
    void footerSampleAndFailedLoading();
    void unusableStoreSaysWhyAndOffersAWayOut_data();
    void unusableStoreSaysWhyAndOffersAWayOut();
    void missingPasswordOverRecordsIsSaid_data();
    void missingPasswordOverRecordsIsSaid();
    void thePasswordIsWipedOnceChecked_data();
    void thePasswordIsWipedOnceChecked();

private:
    void open(bool protectedStore = true);
    void setUpPassword(const QString &password) { await(auth->setUp(password)); }
    QToolButton *eyeButton() const;

    std::unique_ptr<test::MemorySecretStore> store;
    std::unique_ptr<LocalAuthService> auth;
    test::FakeBiometricService biometric;
    test::ManualDelay delay;
    std::unique_ptr<ScreenStack> stack;
    LockScreen *screen = nullptr;
    std::unique_ptr<QSignalSpy> unlocked;
};

void TestLockScreen::init()
{
    store = std::make_unique<test::MemorySecretStore>();
    auth = std::make_unique<LocalAuthService>(*store, Pbkdf2(1000));
    biometric = {};
    delay.finishAll();
    delay = {};
}

void TestLockScreen::cleanup()
{
    unlocked.reset();
    stack.reset();
    screen = nullptr;
}

void TestLockScreen::open(bool protectedStore)
{
    if (!protectedStore) {
        store = std::make_unique<test::MemorySecretStore>(false);
        auth = std::make_unique<LocalAuthService>(*store, Pbkdf2(1000));
    }
    stack = std::make_unique<ScreenStack>();
    stack->resize(480, 800);
    screen = new LockScreen(*auth, biometric, [this](bool) { return toTask(store->clearAll()); }, delay);
    unlocked = std::make_unique<QSignalSpy>(screen, &LockScreen::unlocked);
    stack->resetTo(screen);
    stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack.get()));
    QTRY_VERIFY(screen->isSetUp().has_value());
}

QToolButton *TestLockScreen::eyeButton() const
{
    for (auto *button : test::passwordField(screen)->findChildren<QToolButton *>()) {
        if (button->defaultAction() == test::revealAction(screen))
            return button;
    }
    return nullptr;
}

void TestLockScreen::firstRunCreatesThePassword()
{
    open();
    QCOMPARE(screen->isSetUp(), std::optional<bool>(false));
    QCOMPARE(screen->title(), QStringLiteral("Create a password"));
    QVERIFY(test::confirmField(screen)->isVisible());
    QVERIFY(!test::forgotButton(screen)->isVisible());
    QVERIFY(!test::biometricButton(screen)->isVisible());
    QVERIFY(test::passwordField(screen)->text().isEmpty());
    QCOMPARE(test::submitButton(screen)->text(), QStringLiteral("Create password"));
    QVERIFY(test::passwordField(screen)->hasFocus());
    QCOMPARE(test::passwordField(screen)->echoMode(), QLineEdit::Password);

    QTest::keyClicks(test::passwordField(screen), QStringLiteral("long enough"));
    QTest::keyClick(test::passwordField(screen), Qt::Key_Return); // does nothing in this form
    QVERIFY(!screen->isBusy());
    QVERIFY(!await(auth->isSetUp()));

    // The eye shows both fields.
    QTest::mouseClick(eyeButton(), Qt::LeftButton);
    QCOMPARE(test::passwordField(screen)->echoMode(), QLineEdit::Normal);
    QCOMPARE(test::confirmField(screen)->echoMode(), QLineEdit::Normal);

    QTest::keyClicks(test::confirmField(screen), QStringLiteral("long enough"));
    QTest::keyClick(test::confirmField(screen), Qt::Key_Return);
    QTRY_COMPARE(unlocked->count(), 1);
    QVERIFY(await(auth->verify(QStringLiteral("long enough"))));
    QVERIFY(!store->values.contains(QStringLiteral("auth.remembered")));
    QVERIFY(delay.requested().isEmpty());
}

void TestLockScreen::tabGoesFieldToFieldAndTheEyeKeepsKeysOut()
{
    open(false); // no remembering: the confirmation is followed by the button
    QLineEdit *password = test::passwordField(screen);
    QVERIFY(password->hasFocus());
    QTest::keyClicks(password, QStringLiteral("long enough"));
    QTest::keyClick(password, Qt::Key_Tab);
    QTRY_VERIFY(test::confirmField(screen)->hasFocus());
    QTest::keyClicks(test::confirmField(screen), QStringLiteral("long enougX"));
    QTest::keyClick(test::confirmField(screen), Qt::Key_Tab);
    QTRY_VERIFY(test::submitButton(screen)->hasFocus());
    QTest::keyClick(test::submitButton(screen), Qt::Key_Tab);
    QTRY_VERIFY(eyeButton()->hasFocus());

    // Letters typed on the eye go nowhere; Space shows the passwords.
    QTest::keyClicks(eyeButton(), QStringLiteral("abc"));
    QCOMPARE(password->text(), QStringLiteral("long enough"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::keyClick(eyeButton(), Qt::Key_Space);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(password->text(), QStringLiteral("long enough"));

    // A refused try gives the keyboard back to the button.
    test::submitButton(screen)->setFocus();
    QTest::keyClick(test::submitButton(screen), Qt::Key_Space);
    QTRY_COMPARE(test::errorLabel(screen)->text(), QStringLiteral("Passwords do not match."));
    QVERIFY(test::submitButton(screen)->hasFocus());
}

void TestLockScreen::firstRunChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("byEnter"); // in the confirmation; else by a click on the button
    QTest::addColumn<bool>("aboutConfirmation"); // else about the password
    QTest::newRow("seven characters") << "1234567" << "different" << "Use at least 8 characters." << false << false;
    QTest::newRow("seven characters, Enter") << "1234567" << "different" << "Use at least 8 characters." << true
                                             << false;
    QTest::newRow("mismatch") << "12345678" << "12345679" << "Passwords do not match." << false << true;
    QTest::newRow("mismatch, Enter") << "12345678" << "12345679" << "Passwords do not match." << true << true;
}

void TestLockScreen::firstRunChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, error);
    QFETCH(bool, byEnter);
    QFETCH(bool, aboutConfirmation);
    open();
    QTest::keyClicks(test::passwordField(screen), password);
    test::confirmField(screen)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(test::confirmField(screen), confirmation);
    if (byEnter)
        QTest::keyClick(test::confirmField(screen), Qt::Key_Return);
    else
        QTest::mouseClick(test::submitButton(screen), Qt::LeftButton);
    QCOMPARE(test::errorLabel(screen)->text(), error);
    // Said at the field it is about: a short password with the keyboard on the password.
    QLineEdit *about = aboutConfirmation ? test::confirmField(screen) : test::passwordField(screen);
    QCOMPARE(static_cast<ErrorLine *>(test::errorLabel(screen))->field(), static_cast<QWidget *>(about));
    if (byEnter)
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(about));
    QVERIFY(test::errorLabel(screen)->isVisible());
    QVERIFY(!screen->isBusy());
    QCOMPARE(test::passwordField(screen)->text(), password); // kept
    QCOMPARE(unlocked->count(), 0);
    QVERIFY(!await(auth->isSetUp()));
}

void TestLockScreen::closingWhileThePasswordIsMadeTouchesNothing()
{
    open();
    QTest::keyClicks(test::passwordField(screen), QStringLiteral("long enough"));
    QTest::keyClicks(test::confirmField(screen), QStringLiteral("long enough"));
    test::rememberBox(screen)->setChecked(true);
    QTest::keyClick(test::confirmField(screen), Qt::Key_Return);
    QVERIFY(screen->isBusy());
    // The lock screen goes (the window closes) while the password is being made: the work
    // ends, down to keeping the remembered copy, without calling the closed screen.
    unlocked.reset();
    stack.reset();
    screen = nullptr;
    QTRY_VERIFY(store->values.contains(QStringLiteral("auth.remembered")));
    QVERIFY(await(auth->verify(QStringLiteral("long enough"))));
}

void TestLockScreen::wrongPasswordsWaitLongerAndDisableTheActions()
{
    setUpPassword(QStringLiteral("the right one"));
    open();
    screen->setTrySample([] {});
    QCOMPARE(screen->title(), QStringLiteral("PELD"));
    QVERIFY(!test::confirmField(screen)->isVisible());
    QVERIFY(test::forgotButton(screen)->isVisible());
    QCOMPARE(test::submitButton(screen)->text(), QStringLiteral("Unlock"));

    // The password field starts with the focus, and the buttons keep their place at each try.
    QTRY_VERIFY(test::passwordField(screen)->hasFocus());
    const QPoint unlockAt = test::submitButton(screen)->mapTo(screen, QPoint(0, 0));
    QList<int> expected;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        test::passwordField(screen)->clear();
        QTest::keyClicks(test::passwordField(screen), QStringLiteral("wrong guess"));
        QTest::keyClick(test::passwordField(screen), Qt::Key_Return);
        expected.append(qMin(attempt, 5) * 1000);
        QTRY_COMPARE(delay.requested(), expected);

        // Waiting: the actions are off, typing and the footer are not.
        QVERIFY(screen->isBusy());
        QVERIFY(!test::submitButton(screen)->isEnabled());
        QVERIFY(test::submitButton(screen)->text().isEmpty()); // the ring instead of the label
        QVERIFY(!test::forgotButton(screen)->isEnabled());
        QVERIFY(!test::sampleButton(screen)->isEnabled());
        QVERIFY(!test::rememberBox(screen)->isEnabled());
        QVERIFY(test::passwordField(screen)->isEnabled());
        QVERIFY(test::revealAction(screen)->isEnabled());
        QVERIFY(test::footerButton(screen)->isEnabled());
        QVERIFY(test::errorLabel(screen)->text().isEmpty());
        QTest::keyClick(test::passwordField(screen), Qt::Key_Return); // ignored while busy
        QCOMPARE(delay.requested().size(), attempt);

        delay.finishAll();
        QTRY_COMPARE(test::errorLabel(screen)->text(), QStringLiteral("Incorrect password."));
        QCoreApplication::processEvents();
        QCOMPARE(test::submitButton(screen)->mapTo(screen, QPoint(0, 0)), unlockAt);
        QVERIFY(!screen->isBusy());
        QVERIFY(test::submitButton(screen)->isEnabled());
        QCOMPARE(test::passwordField(screen)->text(), QStringLiteral("wrong guess"));
    }
    QCOMPARE(expected, (QList<int>{1000, 2000, 3000, 4000, 5000, 5000}));

    test::passwordField(screen)->clear();
    QTest::keyClicks(test::passwordField(screen), QStringLiteral("the right one"));
    QTest::mouseClick(test::rememberBox(screen), Qt::LeftButton, {}, QPoint(8, test::rememberBox(screen)->height() / 2));
    QVERIFY(test::rememberBox(screen)->isChecked());
    QTest::mouseClick(test::submitButton(screen), Qt::LeftButton);
    QTRY_COMPARE(unlocked->count(), 1);
    QVERIFY(test::errorLabel(screen)->text().isEmpty());
    QCOMPARE(store->values.value(QStringLiteral("auth.remembered")), QStringLiteral("the right one"));
    QCOMPARE(delay.requested().size(), 6);
}

void TestLockScreen::noticesKeepClearOfTheFooter()
{
    open();
    showNotice(screen, QStringLiteral("A notice long enough to wrap onto a second line at this "
                                      "narrow width of the window, and so take more room"));
    Notice *notice = Notice::of(screen);
    QVERIFY(notice->isVisible());
    const QRect footer(test::footerButton(screen)->mapTo(stack.get(), QPoint(0, 0)), test::footerButton(screen)->size());
    QVERIFY(!notice->geometry().intersects(footer));
    QVERIFY(notice->geometry().bottom() < footer.top());
}

void TestLockScreen::rememberedPasswordIsFilledButNotRevealable()
{
    setUpPassword(QStringLiteral("remembered pw"));
    await(auth->rememberPassword(QStringLiteral("remembered pw")));
    open();
    QCOMPARE(test::passwordField(screen)->text(), QStringLiteral("remembered pw"));
    QVERIFY(test::rememberBox(screen)->isChecked());
    QCOMPARE(unlocked->count(), 0); // the owner still presses Unlock

    QToolButton *eye = eyeButton();
    QVERIFY(eye);
    QVERIFY(!test::revealAction(screen)->isEnabled());
    QTest::mouseClick(eye, Qt::LeftButton);
    test::revealAction(screen)->trigger();
    QCOMPARE(test::passwordField(screen)->echoMode(), QLineEdit::Password);

    // Editing without emptying the field still keeps it hidden.
    test::passwordField(screen)->setFocus();
    QTest::keyClick(test::passwordField(screen), Qt::Key_End);
    QTest::keyClick(test::passwordField(screen), Qt::Key_Backspace);
    QVERIFY(!test::revealAction(screen)->isEnabled());

    // Once the owner has emptied it, what is there is their own typing.
    QTest::keyClick(test::passwordField(screen), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(test::passwordField(screen), Qt::Key_Backspace);
    QVERIFY(test::passwordField(screen)->text().isEmpty());
    QVERIFY(test::revealAction(screen)->isEnabled());
    QTest::keyClicks(test::passwordField(screen), QStringLiteral("typed"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(test::passwordField(screen)->echoMode(), QLineEdit::Normal);
}

void TestLockScreen::untickingForgetsTheRememberedPassword()
{
    setUpPassword(QStringLiteral("remembered pw"));
    await(auth->rememberPassword(QStringLiteral("remembered pw")));
    open();
    test::rememberBox(screen)->click();
    QVERIFY(!test::rememberBox(screen)->isChecked());
    QTest::keyClick(test::passwordField(screen), Qt::Key_Enter);
    QTRY_COMPARE(unlocked->count(), 1);
    QVERIFY(!store->values.contains(QStringLiteral("auth.remembered")));
}

void TestLockScreen::plainFileStoreOffersNoRemembering()
{
    open(false);
    QVERIFY(!test::rememberBox(screen)->isVisible());
    QVERIFY(screen->findChild<QLabel *>()); // the line says why
    bool explained = false;
    for (auto *label : screen->findChildren<QLabel *>())
        explained |= label->isVisible() && label->text().contains(QLatin1String("no protected secret store"));
    QVERIFY(explained);
    QTest::keyClicks(test::passwordField(screen), QStringLiteral("plain store pw"));
    QTest::keyClicks(test::confirmField(screen), QStringLiteral("plain store pw"));
    QTest::keyClick(test::confirmField(screen), Qt::Key_Return);
    QTRY_COMPARE(unlocked->count(), 1);
    QVERIFY(!store->values.contains(QStringLiteral("auth.remembered")));
}

void TestLockScreen::biometricUnlockStartsByItself()
{
    setUpPassword(QStringLiteral("bio password"));
    await(auth->enableBiometric(QStringLiteral("bio password")));
    open();
    QTRY_COMPARE(unlocked->count(), 1);
    QCOMPARE(biometric.reasons, QStringList{QStringLiteral("Unlock PELD")});
    QVERIFY(delay.requested().isEmpty());
}

void TestLockScreen::cancelledBiometricCheckLeavesTheButton()
{
    setUpPassword(QStringLiteral("bio password"));
    await(auth->enableBiometric(QStringLiteral("bio password")));
    biometric.holdPrompt = true;
    biometric.outcome = test::FakeBiometricService::Outcome::cancel;
    open();
    QTRY_VERIFY(biometric.promptOpen());
    // The form stays usable while the prompt is open.
    QVERIFY(!screen->isBusy());
    QVERIFY(test::submitButton(screen)->isEnabled());
    biometric.answer();
    QTRY_VERIFY(test::biometricButton(screen)->isVisible());
    QVERIFY(test::errorLabel(screen)->text().isEmpty());
    QCOMPARE(unlocked->count(), 0);

    biometric.outcome = test::FakeBiometricService::Outcome::succeed;
    QTest::mouseClick(test::biometricButton(screen), Qt::LeftButton);
    QVERIFY(biometric.promptOpen());
    biometric.answer();
    QTRY_COMPARE(unlocked->count(), 1);
    QCOMPARE(biometric.reasons.size(), 2);
}

void TestLockScreen::staleBiometricPasswordIsSwitchedOff()
{
    setUpPassword(QStringLiteral("bio password"));
    await(auth->enableBiometric(QStringLiteral("an older password")));
    open();
    QTRY_COMPARE(test::errorLabel(screen)->text(),
                 QStringLiteral("Biometric unlock needs setting up again in Settings. Please enter your password."));
    QVERIFY(!test::biometricButton(screen)->isVisible());
    QVERIFY(!store->values.contains(QStringLiteral("auth.biometric")));
    QCOMPARE(unlocked->count(), 0);
    QVERIFY(delay.requested().isEmpty()); // not a wrong password
}

void TestLockScreen::footerSampleAndFailedLoading()
{
    store->failNext = 1;
    stack = std::make_unique<ScreenStack>();
    stack->resize(480, 800);
    screen = new LockScreen(*auth, biometric, [this](bool) { return toTask(store->clearAll()); }, delay);
    QSignalSpy updates(screen, &LockScreen::checkForUpdateRequested);
    stack->resetTo(screen);
    stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack.get()));

    QCOMPARE(screen->title(), QStringLiteral("PELD"));
    QVERIFY(!screen->isSetUp());
    QCOMPARE(test::footerButton(screen)->text(), QStringLiteral("PELD version 0.46.0\nClick to check for update"));
    QTest::mouseClick(test::footerButton(screen), Qt::LeftButton);
    QCOMPARE(updates.count(), 1);

    QPushButton *retry = nullptr;
    for (auto *button : screen->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Try again"))
            retry = button;
    }
    QVERIFY(retry);
    QTRY_VERIFY(retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(screen->isSetUp(), std::optional<bool>(false));

    QVERIFY(!test::sampleButton(screen)->isVisible());
    int sampleCalls = 0;
    screen->setTrySample([&] { ++sampleCalls; });
    QVERIFY(test::sampleButton(screen)->isVisible());
    QTest::mouseClick(test::sampleButton(screen), Qt::LeftButton);
    QCOMPARE(sampleCalls, 1);
    screen->setTrySample({});
    QVERIFY(!test::sampleButton(screen)->isVisible());
}

namespace {

// A memory store whose reads fail with one error until `healed` is set.
class BrokenStore final : public SecretStore {
public:
    BrokenStore(test::MemorySecretStore &inner, SecretStoreError error) : inner_(inner), error_(std::move(error)) {}
    bool healed = false;

    QFuture<std::optional<QString>> read(const QString &key) override
    {
        if (!healed)
            return QtFuture::makeExceptionalFuture<std::optional<QString>>(std::make_exception_ptr(error_));
        return inner_.read(key);
    }
    QFuture<void> write(const QString &key, const QString &value) override { return inner_.write(key, value); }
    QFuture<void> remove(const QString &key) override { return inner_.remove(key); }
    QFuture<void> clearAll() override
    {
        healed = true; // an erase writes a new, empty store
        return inner_.clearAll();
    }
    bool isProtected() const override { return true; }

private:
    test::MemorySecretStore &inner_;
    SecretStoreError error_;
};

} // namespace

void TestLockScreen::unusableStoreSaysWhyAndOffersAWayOut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("eraseOffered");
    const QString damaged = QStringLiteral("The secret store file /home/owner/.local/share/PELD/secrets.json is damaged.");
    QTest::newRow("damaged file") << int(SecretStoreError::Kind::damaged) << damaged
                                  << QStringLiteral("Something went wrong: ") + damaged
            + QStringLiteral("\nRepair or restore that file, or erase this device to start again with a new password.")
                                  << true;
    QTest::newRow("not answering") << int(SecretStoreError::Kind::notAnswering)
                                   << SecretStoreError::notAnswering().message()
                                   << QStringLiteral("The system's secret store is not answering.") << false;
    QTest::newRow("locked") << int(SecretStoreError::Kind::refused) << SecretStoreError::refused().message()
                            << SecretStoreError::refused().message() << false;
}

void TestLockScreen::unusableStoreSaysWhyAndOffersAWayOut()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(bool, eraseOffered);
    setUpPassword(QStringLiteral("the owner's password"));
    BrokenStore broken(*store, SecretStoreError(SecretStoreError::Kind(kind), message));
    LocalAuthService brokenAuth(broken, Pbkdf2(1000));
    stack = std::make_unique<ScreenStack>();
    stack->resize(600, 800);
    screen = new LockScreen(brokenAuth, biometric, [&broken](bool) { return toTask(broken.clearAll()); }, delay);
    stack->resetTo(screen);
    stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack.get()));

    QTRY_VERIFY(test::retryButton(screen)->isVisible());
    QCOMPARE(test::loadErrorLabel(screen)->text(), shown);
    QVERIFY(test::loadErrorLabel(screen)->wordWrap());
    QCOMPARE(test::loadEraseButton(screen)->isVisible(), eraseOffered);
    QVERIFY(!screen->isSetUp()); // never the first-run form over a store that did not answer

    // "Try again" fails the same way while the store stays as it is.
    QTest::mouseClick(test::retryButton(screen), Qt::LeftButton);
    QTRY_VERIFY(test::retryButton(screen)->isVisible());
    QVERIFY(!screen->isSetUp());

    if (eraseOffered) {
        // The way out: the forgotten-password screen's erase, then the first-run form.
        QTest::mouseClick(test::loadEraseButton(screen), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 2);
        auto *forgot = qobject_cast<ForgotPasswordScreen *>(stack->currentWidget());
        QVERIFY(forgot);
        forgot->eraseHeader()->click();
        forgot->eraseField()->setText(QStringLiteral("ERASE"));
        QTest::mouseClick(forgot->eraseButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->isSetUp(), std::optional<bool>(false));
        QVERIFY(!store->values.contains(QStringLiteral("auth.hash")));
    } else {
        broken.healed = true;
        QTest::mouseClick(test::retryButton(screen), Qt::LeftButton);
        QTRY_COMPARE(screen->isSetUp(), std::optional<bool>(true));
        QVERIFY(!test::loadErrorLabel(screen)->isVisible());
    }
}

void TestLockScreen::missingPasswordOverRecordsIsSaid_data()
{
    QTest::addColumn<bool>("records");
    QTest::newRow("records") << true;
    QTest::newRow("no records") << false;
}

void TestLockScreen::missingPasswordOverRecordsIsSaid()
{
    QFETCH(bool, records);
    stack = std::make_unique<ScreenStack>();
    stack->resize(600, 800);
    screen = new LockScreen(*auth, biometric, [this](bool) { return toTask(store->clearAll()); }, delay);
    screen->setRecordsCheck([records] { return QtFuture::makeReadyFuture(records); });
    stack->resetTo(screen);
    stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(stack.get()));
    QTRY_COMPARE(screen->isSetUp(), std::optional<bool>(false));
    QCOMPARE(test::recordsNote(screen)->isVisible(), records);
    QCOMPARE(test::recordsNote(screen)->text(),
             QStringLiteral("This computer already holds PELD records but no password for them was found; the password "
                            "you create now will protect them."));
}

void TestLockScreen::thePasswordIsWipedOnceChecked_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("first run") << "first run";
    QTest::newRow("unlock") << "unlock";
    QTest::newRow("unlock, remembering it") << "remember";
    QTest::newRow("remembered") << "remembered";
}

void TestLockScreen::thePasswordIsWipedOnceChecked()
{
    QFETCH(QString, form);
    const QString password = QStringLiteral("correct horse battery");
    if (form != QLatin1String("first run"))
        setUpPassword(password);
    if (form == QLatin1String("remembered"))
        await(auth->rememberPassword(password));
    open();
    QLineEdit *field = test::passwordField(screen);
    QList<QLineEdit *> typedInto{field};
    if (form != QLatin1String("remembered")) {
        if (form == QLatin1String("first run"))
            typedInto.append(test::confirmField(screen));
        for (QLineEdit *typed : std::as_const(typedInto)) {
            QTest::keyClick(typed, password.front().toLatin1());
            // Typing never moves the text: each move would leave what was typed so far behind.
            const QChar *buffer = typed->text().constData();
            QTest::keyClicks(typed, password.mid(1));
            QCOMPARE(typed->text().constData(), buffer);
        }
        if (form == QLatin1String("remember"))
            test::rememberBox(screen)->click();
    }
    // The fields' own text, shared with these copies until the fields change it.
    QList<QString> seen;
    for (QLineEdit *typed : std::as_const(typedInto)) {
        seen.append(typed->text());
        QCOMPARE(seen.back(), password);
    }
    QTest::keyClick(typedInto.back(), Qt::Key_Return);
    QTRY_COMPARE(unlocked->count(), 1);

    for (qsizetype i = 0; i < typedInto.size(); ++i) {
        QVERIFY(typedInto[i]->text().isEmpty());
        QCOMPARE(seen[i], QString(password.size(), QChar(0))); // overwritten where it lay
    }
    // The kept copy is the secret store's own.
    if (form == QLatin1String("remember") || form == QLatin1String("remembered"))
        QCOMPARE(store->values.value(QStringLiteral("auth.remembered")), password);
    QVERIFY(await(auth->verify(password)));
}

QTEST_MAIN(TestLockScreen)
#include "tst_lock_screen.moc"
