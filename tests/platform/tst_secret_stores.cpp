#include "platform/file_secret_store.h"
#include "support/await.h"
#include "support/memory_secret_store.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace peld;
using peld::test::await;

// The same behaviour is asked of every secret store the application can run on.
class TestSecretStores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void behaviour_data();
    void behaviour();
    void fileStoreIsOwnerOnlyFromCreation();
    void damagedFileFailsInsteadOfStartingEmpty_data();
    void damagedFileFailsInsteadOfStartingEmpty();
    void onlyARegularFileOfASaneSizeIsRead_data();
    void onlyARegularFileOfASaneSizeIsRead();
    void clearingRemovesTheFile();
    void neverWritesAFileItWouldNotReadBack_data();
    void neverWritesAFileItWouldNotReadBack();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSecretStores::init() { dir_ = std::make_unique<QTemporaryDir>(); }

void TestSecretStores::behaviour_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("memory") << "memory";
    QTest::newRow("file") << "file";
}

void TestSecretStores::behaviour()
{
    QFETCH(QString, kind);
    std::unique_ptr<SecretStore> store;
    if (kind == QLatin1String("memory"))
        store = std::make_unique<test::MemorySecretStore>();
    else
        store = std::make_unique<FileSecretStore>(dir_->filePath(QStringLiteral("support/secrets.json")));

    QCOMPARE(await(store->read(QStringLiteral("auth.hash"))), std::optional<QString>());
    await(store->write(QStringLiteral("auth.hash"), QStringLiteral("abc")));
    await(store->write(QStringLiteral("gdrive_account"), QStringLiteral("me@example.com")));
    QCOMPARE(await(store->read(QStringLiteral("auth.hash"))), std::optional<QString>(QStringLiteral("abc")));

    await(store->write(QStringLiteral("auth.hash"), QString()));
    QCOMPARE(await(store->read(QStringLiteral("auth.hash"))), std::optional<QString>(QString()));

    await(store->remove(QStringLiteral("auth.hash")));
    await(store->remove(QStringLiteral("auth.hash"))); // removing nothing succeeds
    QCOMPARE(await(store->read(QStringLiteral("auth.hash"))), std::optional<QString>());

    await(store->clearAll());
    for (const QString &key : SecretStore::knownKeys())
        QCOMPARE(await(store->read(key)), std::optional<QString>());

    if (kind == QLatin1String("file")) {
        // A new object over the same file sees what was written.
        await(store->write(QStringLiteral("auth.salt"), QStringLiteral("s")));
        FileSecretStore again(dir_->filePath(QStringLiteral("support/secrets.json")));
        QCOMPARE(await(again.read(QStringLiteral("auth.salt"))), std::optional<QString>(QStringLiteral("s")));
        QVERIFY(!again.isProtected());
    }
}

void TestSecretStores::fileStoreIsOwnerOnlyFromCreation()
{
    const QString path = dir_->filePath(QStringLiteral("secrets.json"));
    const mode_t old = ::umask(0); // even with a permissive umask the file is created 0600
    FileSecretStore store(path);
    await(store.write(QStringLiteral("auth.salt"), QStringLiteral("x")));
    ::umask(old);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TestSecretStores::damagedFileFailsInsteadOfStartingEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("sentence"); // %1: the file
    QTest::newRow("not json") << QByteArray("{not json") << true << QStringLiteral("The secret store file %1 is damaged.");
    QTest::newRow("empty") << QByteArray() << true << QStringLiteral("The secret store file %1 is damaged.");
    QTest::newRow("not an object") << QByteArray("[1, 2]") << true << QStringLiteral("The secret store file %1 is damaged.");
    QTest::newRow("unreadable") << QByteArray("{}") << false
                                << QStringLiteral("The secret store file %1 could not be read: Permission denied.");
}

void TestSecretStores::damagedFileFailsInsteadOfStartingEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QFETCH(QString, sentence);
    if (!readable && ::geteuid() == 0)
        QSKIP("permissions do not stop the superuser");
    const QString path = dir_->filePath(QStringLiteral("secrets.json"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    if (!readable)
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    FileSecretStore store(path);
    try {
        await(store.read(QStringLiteral("auth.hash")));
        QFAIL("the read succeeded");
    } catch (const SecretStoreError &e) {
        QCOMPARE(e.kind(), SecretStoreError::Kind::damaged);
        QCOMPARE(e.message(), sentence.arg(QDir::toNativeSeparators(path)));
    }
    // A write must not replace the damaged file with one holding only the new key.
    QVERIFY_THROWS_EXCEPTION(SecretStoreError, await(store.write(QStringLiteral("auth.hash"), QStringLiteral("h"))));
    QVERIFY_THROWS_EXCEPTION(SecretStoreError, await(store.remove(QStringLiteral("auth.hash"))));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void TestSecretStores::onlyARegularFileOfASaneSizeIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to a device") << "device";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("an oversized file") << "oversized";
}

void TestSecretStores::onlyARegularFileOfASaneSizeIsRead()
{
    QFETCH(QString, kind);
    const QString path = dir_->filePath(QStringLiteral("secrets.json"));
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    if (kind == u"oversized") {
        // Well-formed all the same: a value padded far past any secret.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray padding(FileSecretStore::maxFileSize, ' ');
        f.write("{\"auth.hash\": \"h\"" + padding + "}");
    }
    FileSecretStore store(path);
    const QString sentence = QStringLiteral("The secret store file %1 is damaged.").arg(QDir::toNativeSeparators(path));
    // Each answers at once, as for a damaged file, and nothing is written over it.
    const auto expectDamaged = [&](auto &&call) {
        try {
            await(call());
            QFAIL("the store answered as if it had read the file");
        } catch (const SecretStoreError &e) {
            QCOMPARE(e.kind(), SecretStoreError::Kind::damaged);
            QCOMPARE(e.message(), sentence);
        }
    };
    expectDamaged([&] { return store.read(QStringLiteral("auth.hash")); });
    expectDamaged([&] { return store.write(QStringLiteral("auth.hash"), QStringLiteral("new")); });
    expectDamaged([&] { return store.remove(QStringLiteral("auth.hash")); });
    QVERIFY(QFileInfo(path).exists());
    QVERIFY(!QFileInfo(path).isFile() || kind == u"oversized");
}

void TestSecretStores::clearingRemovesTheFile()
{
    const QString path = dir_->filePath(QStringLiteral("secrets.json"));
    FileSecretStore store(path);
    await(store.write(QStringLiteral("auth.hash"), QStringLiteral("h")));
    {
        // A temporary file a stopped write left behind goes too.
        QFile tmp(path + QStringLiteral(".tmp"));
        QVERIFY(tmp.open(QIODevice::WriteOnly));
        tmp.write("{\"auth.hash\": \"old\"}");
    }
    await(store.clearAll());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    QCOMPARE(await(store.read(QStringLiteral("auth.hash"))), std::optional<QString>());
    // A damaged file is removed as well.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
    }
    await(store.clearAll());
    QVERIFY(!QFileInfo::exists(path));
}


void TestSecretStores::neverWritesAFileItWouldNotReadBack_data()
{
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a token of two thousand characters") << qsizetype(2000) << true;
    QTest::newRow("a token of 700,000 characters") << qsizetype(700000) << false;
    QTest::newRow("a value of the file's whole size") << qsizetype(FileSecretStore::maxFileSize) << false;
}

void TestSecretStores::neverWritesAFileItWouldNotReadBack()
{
    QFETCH(qsizetype, characters);
    QFETCH(bool, kept);
    const QString path = dir_->filePath(QStringLiteral("secrets.json"));
    FileSecretStore store(path);
    await(store.write(QStringLiteral("auth.hash"), QStringLiteral("h")));
    // Characters that JSON writes as six bytes each, as a token of odd text might hold.
    const QString value = QString(characters / 2, QChar(0x01)) + QString(characters - characters / 2, u'a');
    QString failure;
    try {
        await(store.write(QStringLiteral("onedrive_refresh_token"), value));
    } catch (const UserError &e) {
        failure = e.message();
    }
    QCOMPARE(failure.isEmpty(), kept);
    if (!kept)
        QCOMPARE(failure, QStringLiteral("The secret store could not be written: it would grow past the 1024 KB its file "
                                         "may hold."));
    QVERIFY(QFileInfo(path).size() <= FileSecretStore::maxFileSize);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    // What the file holds reads back, in this store and in the next start's.
    FileSecretStore next(path);
    QCOMPARE(await(next.read(QStringLiteral("auth.hash"))), std::optional<QString>(QStringLiteral("h")));
    QCOMPARE(await(next.read(QStringLiteral("onedrive_refresh_token"))),
             kept ? std::optional<QString>(value) : std::optional<QString>());
}

QTEST_GUILESS_MAIN(TestSecretStores)
#include "tst_secret_stores.moc"
