// Runs the OS secret-store implementation against a real Secret Service: the test
// starts itself again inside a private D-Bus session with an unlocked gnome-keyring.
#include "platform/keychain_secret_store.h"
#include "support/await.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;

namespace {
const char kInsideSession[] = "PELD_KEYCHAIN_TEST_SESSION";
}

class TestKeychainSecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripAgainstSecretService();
};

void TestKeychainSecretStore::roundTripAgainstSecretService()
{
    if (qEnvironmentVariableIsEmpty(kInsideSession)) {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (dbus.isEmpty() || keyring.isEmpty())
            QSKIP("dbus-run-session or gnome-keyring-daemon is not installed");

        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kInsideSession), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString script = QStringLiteral(
            "mkdir -p \"$XDG_DATA_HOME/keyrings\"; printf 'peld-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 77; "
            "exec \"$0\" roundTripAgainstSecretService");
        child.start(dbus, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                           QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(120000));
        if (child.exitCode() == 77)
            QSKIP("gnome-keyring-daemon could not be started in a private D-Bus session");
        QCOMPARE(child.exitCode(), 0);
        return;
    }

    if (!await(KeychainSecretStore::probe(QStringLiteral("PELD-test"))))
        QSKIP("The Secret Service did not answer inside the private session");

    KeychainSecretStore store(QStringLiteral("PELD-test"));
    try {
        await(store.write(QStringLiteral("auth.hash"), QStringLiteral("x")));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    await(store.write(QStringLiteral("auth.salt"), QStringLiteral("salt-value")));
    await(store.write(QStringLiteral("gdrive_account"), QStringLiteral("me@example.com")));
    QCOMPARE(await(store.read(QStringLiteral("auth.salt"))), std::optional<QString>(QStringLiteral("salt-value")));
    await(store.remove(QStringLiteral("auth.salt")));
    QCOMPARE(await(store.read(QStringLiteral("auth.salt"))), std::optional<QString>());
    await(store.clearAll());
    QCOMPARE(await(store.read(QStringLiteral("gdrive_account"))), std::optional<QString>());
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
