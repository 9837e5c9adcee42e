/*
 * Checks that LookupService reads its credentials from a secret store when it is made and does not
 * read them again. Each data row seeds a MemorySecretStore and can make its next reads fail. It
 * then awaits the asynchronous create and compares the credentials, first with the store as seeded
 * and again after the store is emptied. A second test checks that clearCredentials resets the
 * service to emptyCredentials and emits changed once, while the stored values stay untouched.
 */
#include "records/lookup_service.h"
#include "support/await.h"
#include "support/memory_secret_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace peld;
using peld::test::await;

namespace {

using Stored = QHash<QString, QString>;

} // namespace

class TestLookupService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOnceWhenMade_data();
    void readsOnceWhenMade();
    void clearingForgetsAndAnnouncesOnce();
};

void TestLookupService::readsOnceWhenMade_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<int>("failures");
    QTest::addColumn<LookupCredentials>("expected");
    const LookupCredentials none = LookupService::emptyCredentials();
    // emptyCredentials has a default scope rather than an empty one, and the missing-value and
    // failing-store rows expect that default to appear.
    QVERIFY(none.scope.startsWith(QLatin1String("https://")) && none.scope.endsWith(QLatin1String("/.default")));

    QTest::newRow("nothing stored") << Stored{} << 0 << none;
    // A stored but empty scope is treated like a missing one, so the default scope is kept.
    QTest::newRow("empty scope") << Stored{{"lookup_dvsa_scope", ""}} << 0 << none;

    const Stored all{{"lookup_dvla_key", "dvla"},           {"lookup_dvsa_key", "dvsa"},
                     {"lookup_dvsa_client_id", "client"},   {"lookup_dvsa_client_secret", "secret"},
                     {"lookup_dvsa_token_url", "https://login.example/token"}, {"lookup_dvsa_scope", "https://api.example/.default"}};
    QTest::newRow("all stored") << all << 0
                                << LookupCredentials{"dvla", "dvsa", "client", "secret", "https://login.example/token",
                                                     "https://api.example/.default"};
    Stored plain = all;
    // Only https token addresses are accepted: a plain http address becomes an empty text, and
    // every other value is kept as stored.
    plain["lookup_dvsa_token_url"] = "http://login.example/token";
    QTest::newRow("plain http token address")
        << plain << 0 << LookupCredentials{"dvla", "dvsa", "client", "secret", "", "https://api.example/.default"};
    Stored bare = all;
    // An https address with no host is dropped in the same way.
    bare["lookup_dvsa_token_url"] = "https:///token";
    QTest::newRow("token address without host")
        << bare << 0 << LookupCredentials{"dvla", "dvsa", "client", "secret", "", "https://api.example/.default"};
    // The scope is read first, then the DVLA key: both fail and give empty texts.
    QTest::newRow("failing store") << all << 2
                                   << LookupCredentials{"", "dvsa", "client", "secret", "https://login.example/token",
                                                        none.scope};
}

void TestLookupService::readsOnceWhenMade()
{
    QFETCH(Stored, stored);
    QFETCH(int, failures);
    QFETCH(LookupCredentials, expected);
    test::MemorySecretStore secrets;
    secrets.values = stored;
    // failNext makes that many of the next reads fail; the failing-store row shows that the first
    // two reads are the scope and then the lookup_dvla_key value.
    secrets.failNext = failures;
    // create is asynchronous, and await waits until the service is built, so every read has
    // happened before the first comparison.
    const std::unique_ptr<LookupService> lookup = await(LookupService::create(secrets));
    QCOMPARE(lookup->credentials(), expected);
    // Nothing is read again later.
    secrets.values.clear();
    QCOMPARE(lookup->credentials(), expected);
}

void TestLookupService::clearingForgetsAndAnnouncesOnce()
{
    test::MemorySecretStore secrets;
    secrets.values = {{"lookup_dvla_key", "dvla"}, {"lookup_dvsa_scope", "https://api.example/.default"}};
    const std::unique_ptr<LookupService> lookup = await(LookupService::create(secrets));
    // The spy is attached after create, so only signals caused by clearCredentials are counted.
    QSignalSpy announced(lookup.get(), &LookupService::changed);
    lookup->clearCredentials();
    QCOMPARE(announced.count(), 1);
    QCOMPARE(lookup->credentials(), LookupService::emptyCredentials());
    // Clearing only forgets the copy held by the service; both values stay in the store.
    QCOMPARE(secrets.values.size(), 2);
}

QTEST_GUILESS_MAIN(TestLookupService)
#include "tst_lookup_service.moc"
