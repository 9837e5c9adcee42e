#include "core/errors.h"
#include "frame/lock/local_auth_service.h"
#include "frame/lock/recovery_code.h"
#include "frame/lock/secret_text.h"
#include "support/await.h"
#include "support/memory_secret_store.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <deque>

using namespace peld;
using peld::test::await;

namespace {

// Passes everything to a memory store but fails writes to the keys in `failWrites`.
class FlakyStore final : public SecretStore {
public:
    test::MemorySecretStore inner;
    QSet<QString> failWrites;

    QFuture<std::optional<QString>> read(const QString &key) override { return inner.read(key); }
    QFuture<void> write(const QString &key, const QString &value) override
    {
        if (failWrites.contains(key))
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(UserError(QStringLiteral("Disk full."))));
        return inner.write(key, value);
    }
    QFuture<void> remove(const QString &key) override { return inner.remove(key); }
    QFuture<void> clearAll() override { return inner.clearAll(); }
    bool isProtected() const override { return true; }
};

const Pbkdf2 quick(1000); // the digest's shape without the full cost

} // namespace

class TestLocalAuthService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pbkdf2MatchesPublishedVectors_data();
    void pbkdf2MatchesPublishedVectors();
    void constantTimeEquality();
    void freshStoreKnowsNothing();
    void setUpStoresSaltAndDigestAndVerifiesExactly();
    void setUpDropsCopiesAndKeepsRecoveryCode();
    void passwordCopies();
    void copiesAreNotKeptInAPlainFile();
    void recoveryCodeShapeAndDraw();
    void normalise_data();
    void normalise();
    void recoveryCodeVerifiesLooselyAndIsReplaced();
    void wipingOverwritesEveryCopyThatSharesIt();
    void theServiceWipesOnlyCopiesOfItsOwn();
    void damagedStoredValueFails();
    void failedDigestWriteKeepsTheOldSecretWorking_data();
    void failedDigestWriteKeepsTheOldSecretWorking();
    void storeFailuresArePassedOnOrSwallowed();
    void aStopAfterAnyWriteLeavesTheOldOrTheNewSecret_data();
    void aStopAfterAnyWriteLeavesTheOldOrTheNewSecret();
};

void TestLocalAuthService::pbkdf2MatchesPublishedVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expectedHex");
    // RFC 7914, section 11.
    QTest::newRow("rfc7914 c=1") << QByteArray("passwd") << QByteArray("salt") << 1
                                 << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                               "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("rfc7914 c=80000") << QByteArray("Password") << QByteArray("NaCl") << 80000
                                     << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                                   "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // The widely published PBKDF2-HMAC-SHA256 vectors for one 32-byte block.
    QTest::newRow("c=1 dk=32") << QByteArray("password") << QByteArray("salt") << 1
                               << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("c=4096 dk=32") << QByteArray("password") << QByteArray("salt") << 4096
                                  << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // The unlock's own iteration count and salt length, as Python's hashlib.pbkdf2_hmac gives it.
    QByteArray salt16;
    for (char i = 0; i < 16; ++i)
        salt16.append(i);
    QTest::newRow("unlock parameters") << QByteArray("correct horse") << salt16 << Pbkdf2::defaultIterations
                                       << QByteArray("b43caf83344d60f30d0f5563b9133ad20e21ed3894373cfc83bb7354a79d2d2c");
}

void TestLocalAuthService::pbkdf2MatchesPublishedVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expectedHex);
    const Pbkdf2 kdf(iterations);
    QCOMPARE(await(kdf.deriveBytes(password, salt, int(expectedHex.size() / 2))).toHex(), expectedHex);
    if (expectedHex.size() == 64)
        QCOMPARE(await(kdf.derive(QString::fromUtf8(password), salt)).toHex(), expectedHex);
}

void TestLocalAuthService::constantTimeEquality()
{
    QVERIFY(constantTimeEquals(QByteArray("abc"), QByteArray("abc")));
    QVERIFY(!constantTimeEquals(QByteArray("abc"), QByteArray("abd")));
    QVERIFY(!constantTimeEquals(QByteArray("xbc"), QByteArray("abc")));
    QVERIFY(!constantTimeEquals(QByteArray("abc"), QByteArray("abcd")));
    QVERIFY(constantTimeEquals(QByteArray(), QByteArray()));
}

void TestLocalAuthService::freshStoreKnowsNothing()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    QVERIFY(!await(auth.isSetUp()));
    QVERIFY(!await(auth.hasRecoveryCode()));
    QVERIFY(!await(auth.verify(QString())));
    QVERIFY(!await(auth.verify(QStringLiteral("anything at all"))));
    QVERIFY(!await(auth.verifyRecoveryCode(QStringLiteral("2345-6789-ABCD-EFGH-JKMN"))));
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>());
    QCOMPARE(await(auth.biometricPassword()), std::optional<QString>());
    QVERIFY(auth.canKeepPassword());
}

void TestLocalAuthService::setUpStoresSaltAndDigestAndVerifiesExactly()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store); // the real cost, once
    QCOMPARE(Pbkdf2().iterations(), 150000);
    await(auth.setUp(QStringLiteral("Correct horse 1")));
    QVERIFY(await(auth.isSetUp()));

    const QString salt = store.values.value(QStringLiteral("auth.salt"));
    const QString hash = store.values.value(QStringLiteral("auth.hash"));
    QCOMPARE(salt.size(), 24);
    QCOMPARE(hash.size(), 44);
    QCOMPARE(QByteArray::fromBase64(salt.toLatin1()).size(), 16);
    // The digest is PBKDF2-HMAC-SHA256 of the typed text with that salt.
    QCOMPARE(QByteArray::fromBase64(hash.toLatin1()),
             await(Pbkdf2().derive(QStringLiteral("Correct horse 1"), QByteArray::fromBase64(salt.toLatin1()))));

    QVERIFY(await(auth.verify(QStringLiteral("Correct horse 1"))));
    LocalAuthService cheap(store, quick);
    for (const char *wrong : {"correct horse 1", "CORRECT HORSE 1", " Correct horse 1", "Correct horse 1 ", ""})
        QVERIFY2(!await(cheap.verify(QString::fromUtf8(wrong))), wrong);

    // A new set-up draws a new salt.
    await(cheap.setUp(QStringLiteral("Correct horse 1")));
    QVERIFY(store.values.value(QStringLiteral("auth.salt")) != salt);
    QVERIFY(store.values.value(QStringLiteral("auth.hash")) != hash);
    QVERIFY(await(cheap.verify(QStringLiteral("Correct horse 1"))));
}

void TestLocalAuthService::setUpDropsCopiesAndKeepsRecoveryCode()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    await(auth.setUp(QStringLiteral("first password")));
    const QString code = await(auth.createRecoveryCode());
    await(auth.rememberPassword(QStringLiteral("first password")));
    await(auth.enableBiometric(QStringLiteral("first password")));

    await(auth.setUp(QStringLiteral("second password")));
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>());
    QCOMPARE(await(auth.biometricPassword()), std::optional<QString>());
    QVERIFY(!store.values.contains(QStringLiteral("auth.remembered")));
    QVERIFY(!store.values.contains(QStringLiteral("auth.biometric")));
    QVERIFY(await(auth.hasRecoveryCode()));
    QVERIFY(await(auth.verifyRecoveryCode(code)));
    QVERIFY(!await(auth.verify(QStringLiteral("first password"))));
    QVERIFY(await(auth.verify(QStringLiteral("second password"))));
}

void TestLocalAuthService::passwordCopies()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    await(auth.rememberPassword(QStringLiteral(" typed exactly ")));
    QCOMPARE(store.values.value(QStringLiteral("auth.remembered")), QStringLiteral(" typed exactly "));
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>(QStringLiteral(" typed exactly ")));
    await(auth.enableBiometric(QStringLiteral("bio")));
    QCOMPARE(await(auth.biometricPassword()), std::optional<QString>(QStringLiteral("bio")));

    await(auth.forgetPassword());
    await(auth.disableBiometric());
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>());
    QCOMPARE(await(auth.biometricPassword()), std::optional<QString>());

    store.values.insert(QStringLiteral("auth.remembered"), QString());
    store.values.insert(QStringLiteral("auth.biometric"), QString());
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>());
    QCOMPARE(await(auth.biometricPassword()), std::optional<QString>());
}

void TestLocalAuthService::copiesAreNotKeptInAPlainFile()
{
    test::MemorySecretStore plain(false);
    LocalAuthService auth(plain, quick);
    QVERIFY(!auth.canKeepPassword());
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.rememberPassword(QStringLiteral("secret pw"))));
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.enableBiometric(QStringLiteral("secret pw"))));
    QVERIFY(!plain.values.contains(QStringLiteral("auth.remembered")));
    QVERIFY(!plain.values.contains(QStringLiteral("auth.biometric")));
    // A copy left over from elsewhere is not used either.
    plain.values.insert(QStringLiteral("auth.remembered"), QStringLiteral("secret pw"));
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>());
    // The lock itself works as usual.
    await(auth.setUp(QStringLiteral("secret pw")));
    QVERIFY(await(auth.verify(QStringLiteral("secret pw"))));
    QVERIFY(!plain.values.contains(QStringLiteral("auth.remembered")));
}

void TestLocalAuthService::recoveryCodeShapeAndDraw()
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[2-9A-HJKMNP-Z]{4}(-[2-9A-HJKMNP-Z]{4}){4}")));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString code = generateRecoveryCode();
        QVERIFY2(shape.match(code).hasMatch(), qPrintable(code));
        seen.insert(code);
    }
    QCOMPARE(seen.size(), 20);

    // Bytes 248 to 255 are drawn again; the rest pick alphabet[byte % 31].
    std::deque<int> bytes{248, 0, 255, 30, 31, 247, 62, 100};
    while (bytes.size() < 40)
        bytes.push_back(1);
    int drawn = 0;
    const QString code = generateRecoveryCode([&] {
        ++drawn;
        const int b = bytes.front();
        bytes.pop_front();
        return quint8(b);
    });
    QCOMPARE(drawn, 22);
    // 0 -> '2', 30 -> 'Z', 31 -> '2', 247 (247 % 31 = 30) -> 'Z', 62 -> '2', 100 (100 % 31 = 7) -> '9'
    QCOMPARE(code, QStringLiteral("2Z2Z-2933-3333-3333-3333"));
}

void TestLocalAuthService::normalise_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << "ABCD-EFGH-JKMN-PQRS-TUVW" << "ABCDEFGHJKMNPQRSTUVW";
    QTest::newRow("lower, spaces") << " abcd efgh jkmn pqrs tuvw " << "ABCDEFGHJKMNPQRSTUVW";
    QTest::newRow("no look-alike mapping") << "O0-Il1" << "O0IL1";
    QTest::newRow("other characters dropped") << "ab_c.d/é9" << "ABCD9";
    QTest::newRow("empty") << "" << "";
}

void TestLocalAuthService::normalise()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(normaliseRecoveryCode(input), expected);
}

void TestLocalAuthService::recoveryCodeVerifiesLooselyAndIsReplaced()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    const QString code = await(auth.createRecoveryCode());
    QVERIFY(await(auth.hasRecoveryCode()));
    QVERIFY(!store.values.value(QStringLiteral("auth.rhash")).contains(code));
    QCOMPARE(QByteArray::fromBase64(store.values.value(QStringLiteral("auth.rsalt")).toLatin1()).size(), 16);

    QVERIFY(await(auth.verifyRecoveryCode(code)));
    QVERIFY(await(auth.verifyRecoveryCode(code.toLower())));
    QVERIFY(await(auth.verifyRecoveryCode(QString(code).remove(QLatin1Char('-')))));
    QVERIFY(await(auth.verifyRecoveryCode(QString(code).replace(QLatin1Char('-'), QLatin1Char(' ')))));
    QString oneOff = code;
    oneOff[0] = oneOff[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QVERIFY(!await(auth.verifyRecoveryCode(oneOff)));

    const QString second = await(auth.createRecoveryCode());
    QVERIFY(second != code);
    QVERIFY(!await(auth.verifyRecoveryCode(code)));
    QVERIFY(await(auth.verifyRecoveryCode(second)));
    QVERIFY(!await(auth.isSetUp())); // the code is not a password
}

void TestLocalAuthService::wipingOverwritesEveryCopyThatSharesIt()
{
    QString text = QStringLiteral("secret") + QString::number(42); // made at run time
    const QString shared = text;
    wipe(text);
    QVERIFY(text.isEmpty());
    QCOMPARE(shared, QString(8, QChar(0)));
    QString literal = QStringLiteral("in read-only memory");
    wipe(literal); // only emptied
    QVERIFY(literal.isEmpty());
    QByteArray bytes = QByteArray("key") + QByteArray("bytes");
    const QByteArray sharedBytes = bytes;
    wipe(bytes);
    QVERIFY(bytes.isEmpty());
    QCOMPARE(sharedBytes, QByteArray(8, '\0'));
    QString original = QStringLiteral("pass") + QStringLiteral("word");
    QString own = ownCopy(original);
    wipe(own);
    QCOMPARE(original, QStringLiteral("password"));
    {
        QString scoped = QStringLiteral("left ") + QStringLiteral("early");
        const QString sharedScoped = scoped;
        {
            const WipedOnExit wiped(scoped);
        }
        QCOMPARE(sharedScoped, QString(10, QChar(0)));
    }
}

void TestLocalAuthService::theServiceWipesOnlyCopiesOfItsOwn()
{
    // What the caller typed is the caller's to wipe, and what the store keeps is the store's.
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    await(auth.setUp(QStringLiteral("pass word")));
    QString password = QStringLiteral("pass ") + QStringLiteral("word");
    QVERIFY(await(auth.verify(password)));
    QCOMPARE(password, QStringLiteral("pass word"));
    // A code with nothing left to normalise.
    QString code = QString(await(auth.createRecoveryCode())).remove(QLatin1Char('-'));
    const QString before = ownCopy(code);
    QVERIFY(await(auth.verifyRecoveryCode(code)));
    QCOMPARE(code, before);
    QCOMPARE(normaliseRecoveryCode(code), before);
    QCOMPARE(code, before);

    await(auth.rememberPassword(password));
    wipe(password);
    QCOMPARE(store.values.value(QStringLiteral("auth.remembered")), QStringLiteral("pass word"));
    std::optional<QString> kept = await(auth.rememberedPassword());
    QVERIFY(kept);
    wipe(*kept);
    QCOMPARE(store.values.value(QStringLiteral("auth.remembered")), QStringLiteral("pass word"));
}

void TestLocalAuthService::damagedStoredValueFails()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    store.values.insert(QStringLiteral("auth.salt"), QStringLiteral("not*base64!"));
    store.values.insert(QStringLiteral("auth.hash"), QStringLiteral("AAAA"));
    QVERIFY(await(auth.isSetUp()));
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.verify(QStringLiteral("whatever"))));
    store.values.insert(QStringLiteral("auth.rsalt"), QStringLiteral("AAAA"));
    store.values.insert(QStringLiteral("auth.rhash"), QStringLiteral("%%%"));
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.verifyRecoveryCode(QStringLiteral("x"))));
}

void TestLocalAuthService::failedDigestWriteKeepsTheOldSecretWorking_data()
{
    QTest::addColumn<bool>("recovery");
    QTest::newRow("recovery code") << true;
    QTest::newRow("password") << false;
}

void TestLocalAuthService::failedDigestWriteKeepsTheOldSecretWorking()
{
    QFETCH(bool, recovery);
    FlakyStore store;
    LocalAuthService auth(store, quick);
    await(auth.setUp(QStringLiteral("old password")));
    const QString code = await(auth.createRecoveryCode());

    store.failWrites.insert(recovery ? QStringLiteral("auth.rhash") : QStringLiteral("auth.hash"));
    if (recovery)
        QVERIFY_THROWS_EXCEPTION(UserError, await(auth.createRecoveryCode()));
    else
        QVERIFY_THROWS_EXCEPTION(UserError, await(auth.setUp(QStringLiteral("new password"))));
    store.failWrites.clear();

    QVERIFY(await(auth.verifyRecoveryCode(code)));
    QVERIFY(await(auth.verify(QStringLiteral("old password"))));
    QVERIFY(!await(auth.verify(QStringLiteral("new password"))));

    // On a fresh store a failed first set-up leaves it not set up, without a stray salt.
    FlakyStore fresh;
    LocalAuthService first(fresh, quick);
    fresh.failWrites.insert(QStringLiteral("auth.hash"));
    QVERIFY_THROWS_EXCEPTION(UserError, await(first.setUp(QStringLiteral("new password"))));
    QVERIFY(!await(first.isSetUp()));
    QVERIFY(!fresh.inner.values.contains(QStringLiteral("auth.salt")));
}

void TestLocalAuthService::storeFailuresArePassedOnOrSwallowed()
{
    test::MemorySecretStore store;
    LocalAuthService auth(store, quick);
    await(auth.rememberPassword(QStringLiteral("pw")));

    store.failNext = 1;
    QCOMPARE(await(auth.rememberedPassword()), std::optional<QString>());
    store.failNext = 1;
    await(auth.forgetPassword()); // swallowed
    store.failNext = 1;
    await(auth.disableBiometric());
    QCOMPARE(store.failNext, 0);
    QVERIFY(store.values.contains(QStringLiteral("auth.remembered")));

    store.failNext = 1;
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.isSetUp()));
    store.failNext = 1;
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.hasRecoveryCode()));
    store.failNext = 1;
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.verify(QStringLiteral("pw"))));
    store.failNext = 1;
    QVERIFY_THROWS_EXCEPTION(UserError, await(auth.createRecoveryCode()));
    QVERIFY(!await(auth.hasRecoveryCode()));
}

void TestLocalAuthService::aStopAfterAnyWriteLeavesTheOldOrTheNewSecret_data()
{
    QTest::addColumn<bool>("recovery");
    QTest::addColumn<bool>("hadOne"); // an earlier password or code is stored
    QTest::newRow("first password") << false << false;
    QTest::newRow("new password") << false << true;
    QTest::newRow("first recovery code") << true << false;
    QTest::newRow("new recovery code") << true << true;
}

// The process stops after each write or removal in turn. At the next start the stored
// pair is the earlier one or the whole new one, never a mix: the earlier password or the
// new one opens the lock, before and after the leftovers are settled.
void TestLocalAuthService::aStopAfterAnyWriteLeavesTheOldOrTheNewSecret()
{
    QFETCH(bool, recovery);
    QFETCH(bool, hadOne);
    const QString oldPassword = QStringLiteral("old password");
    const QString newPassword = QStringLiteral("new password");
    const QString saltKey = recovery ? LocalAuthService::recoverySaltKey : LocalAuthService::saltKey;
    const QString hashKey = recovery ? LocalAuthService::recoveryHashKey : LocalAuthService::hashKey;
    int stops = 0;
    for (int changes = 0;; ++changes) {
        const QString where = QStringLiteral("stopped after %1 changes").arg(changes);
        test::MemorySecretStore store;
        QString oldCode;
        {
            LocalAuthService before(store, quick);
            if (hadOne || recovery)
                await(before.setUp(oldPassword));
            if (recovery && hadOne)
                oldCode = await(before.createRecoveryCode());
        }
        const std::optional<QString> oldSalt = store.values.contains(saltKey) ? std::optional(store.values[saltKey]) : std::nullopt;
        const std::optional<QString> oldHash = store.values.contains(hashKey) ? std::optional(store.values[hashKey]) : std::nullopt;

        store.changesBeforeStop = changes;
        bool finished = true;
        {
            LocalAuthService running(store, quick);
            try {
                if (recovery)
                    await(running.createRecoveryCode());
                else
                    await(running.setUp(newPassword));
            } catch (const UserError &) {
                finished = false;
            }
        }
        if (finished)
            break;
        ++stops;

        // The next start, on a store that works again.
        test::MemorySecretStore next;
        next.values = store.values;
        LocalAuthService auth(next, quick);
        const bool oldOpens = recovery ? hadOne && await(auth.verifyRecoveryCode(oldCode))
                                       : hadOne && await(auth.verify(oldPassword));
        const bool newOpens = !recovery && await(auth.verify(newPassword));
        QVERIFY2(!(oldOpens && newOpens), qPrintable(where));

        const bool setUp = recovery ? await(auth.hasRecoveryCode()) : await(auth.isSetUp());
        for (const QString &key : next.values.keys())
            QVERIFY2(!key.endsWith(QLatin1String(".next")), qPrintable(where + QLatin1Char(' ') + key));
        const std::optional<QString> salt = next.values.contains(saltKey) ? std::optional(next.values[saltKey]) : std::nullopt;
        const std::optional<QString> hash = next.values.contains(hashKey) ? std::optional(next.values[hashKey]) : std::nullopt;
        const bool earlierPair = salt == oldSalt && hash == oldHash;
        const bool wholeNewPair = salt && hash && salt != oldSalt && hash != oldHash;
        QVERIFY2(earlierPair || wholeNewPair, qPrintable(where));
        QCOMPARE(setUp, bool(hash));
        if (recovery) {
            QCOMPARE(hadOne && await(auth.verifyRecoveryCode(oldCode)), earlierPair && hadOne);
        } else {
            QCOMPARE(await(auth.verify(newPassword)), wholeNewPair);
            QCOMPARE(hadOne && await(auth.verify(oldPassword)), earlierPair && hadOne);
            QCOMPARE(newOpens, wholeNewPair); // the answer before settling was the same
        }
        QVERIFY(await(auth.verify(oldPassword)) || await(auth.verify(newPassword)) || (!hadOne && !recovery));
    }
    QVERIFY2(stops >= 6, qPrintable(QString::number(stops))); // four writes and two removals at least
}

QTEST_GUILESS_MAIN(TestLocalAuthService)
#include "tst_local_auth_service.moc"
