// Which store holds the secrets, and that it never changes silently.

#include "core/settings_store.h"
#include "platform/chosen_secret_store.h"
#include "platform/secret_store_factory.h"
#include "support/await.h"
#include "support/memory_secret_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace peld;
using peld::test::await;

namespace {

using Kind = ChosenSecretStore::Kind;

const QString digestKey = QStringLiteral("auth.hash");

// A memory store that can be locked: while locked, every entry reads as missing, as a
// keyring does whose unlock prompt was cancelled.
class LockableStore final : public SecretStore {
public:
    test::MemorySecretStore inner;
    bool locked = false;

    QFuture<std::optional<QString>> read(const QString &key) override
    {
        return locked ? QtFuture::makeReadyFuture(std::optional<QString>()) : inner.read(key);
    }
    QFuture<void> write(const QString &key, const QString &value) override { return inner.write(key, value); }
    QFuture<void> remove(const QString &key) override { return inner.remove(key); }
    QFuture<void> clearAll() override { return inner.clearAll(); }
    bool isProtected() const override { return true; }
};

} // namespace

class TestSecretStoreChoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void choice_data();
    void choice();
    void aLockedSystemStoreIsAnErrorNotAnEmptyStore();
    void theFirstWriteRemembersTheStore();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> settings;
};

void TestSecretStoreChoice::init()
{
    dir = std::make_unique<QTemporaryDir>();
    settings = std::make_unique<SettingsStore>(dir->filePath(QStringLiteral("settings.json")));
}

void TestSecretStoreChoice::choice_data()
{
    QTest::addColumn<QString>("remembered"); // empty: nothing remembered
    QTest::addColumn<bool>("systemAnswers");
    QTest::addColumn<bool>("systemHolds");
    QTest::addColumn<bool>("fileHolds");
    QTest::addColumn<bool>("fileDamaged");
    QTest::addColumn<bool>("records");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("rememberedAfter");

    const int system = int(Kind::system);
    const int file = int(Kind::file);
    QTest::newRow("first run with a system store") << "" << true << false << false << false << false << system << "";
    QTest::newRow("first run without one") << "" << false << false << false << false << false << file << "";
    QTest::newRow("records but no store answers and an empty file")
        << "" << false << false << false << false << true << system << "";
    QTest::newRow("an older version kept them in the system store")
        << "" << true << true << false << false << true << system << "system";
    QTest::newRow("an older version kept them in the file; the system store answers now")
        << "" << true << false << true << false << true << file << "file";
    QTest::newRow("the file holds them and no system store answers")
        << "" << false << false << true << false << true << file << "file";
    QTest::newRow("a damaged file is kept, to show its error")
        << "" << false << false << false << true << true << file << "file";
    QTest::newRow("remembered system store that does not answer")
        << "system" << false << false << true << false << true << system << "system";
    QTest::newRow("remembered file while the system store answers and holds secrets")
        << "file" << true << true << false << false << true << file << "file";
}

void TestSecretStoreChoice::choice()
{
    QFETCH(QString, remembered);
    QFETCH(bool, systemAnswers);
    QFETCH(bool, systemHolds);
    QFETCH(bool, fileHolds);
    QFETCH(bool, fileDamaged);
    QFETCH(bool, records);
    QFETCH(int, expected);
    QFETCH(QString, rememberedAfter);

    if (!remembered.isEmpty())
        settings->setText(ChosenSecretStore::settingKey, remembered);
    auto system = std::make_unique<test::MemorySecretStore>();
    auto file = std::make_unique<test::MemorySecretStore>(false);
    test::MemorySecretStore *systemStore = system.get();
    if (systemHolds)
        system->values.insert(digestKey, QStringLiteral("digest"));
    if (fileHolds)
        file->values.insert(digestKey, QStringLiteral("digest"));
    if (fileDamaged)
        file->failNext = 1;

    SecretStoreCandidates candidates;
    candidates.system = std::move(system);
    candidates.systemAnswers = systemAnswers;
    candidates.file = std::move(file);
    const std::unique_ptr<ChosenSecretStore> chosen =
        await(chooseSecretStore(std::move(candidates), *settings, records));
    QCOMPARE(int(chosen->kind()), expected);
    QCOMPARE(chosen->isProtected(), expected == int(Kind::system));
    QCOMPARE(settings->text(ChosenSecretStore::settingKey).value_or(QString()), rememberedAfter);
    // A system store found holding the secrets of an older version is marked as PELD's.
    if (remembered.isEmpty() && rememberedAfter == QLatin1String("system"))
        QVERIFY(systemStore->values.contains(ChosenSecretStore::markerKey));
}

void TestSecretStoreChoice::aLockedSystemStoreIsAnErrorNotAnEmptyStore()
{
    auto inner = std::make_unique<LockableStore>();
    LockableStore *keyring = inner.get();
    ChosenSecretStore store(std::move(inner), Kind::system, *settings, false);
    await(store.write(digestKey, QStringLiteral("digest")));
    QCOMPARE(await(store.read(QStringLiteral("auth.rhash"))), std::optional<QString>()); // truly missing

    keyring->locked = true;
    try {
        await(store.read(digestKey));
        QFAIL("a locked store read as empty");
    } catch (const SecretStoreError &e) {
        QCOMPARE(e.kind(), SecretStoreError::Kind::refused);
    }
    keyring->locked = false;
    QCOMPARE(await(store.read(digestKey)), std::optional<QString>(QStringLiteral("digest")));

    // The next start, from what the settings remember, knows the same.
    auto again = std::make_unique<LockableStore>();
    again->inner.values = keyring->inner.values;
    again->locked = true;
    SecretStoreCandidates candidates;
    candidates.system = std::move(again);
    candidates.file = std::make_unique<test::MemorySecretStore>(false);
    const auto next = await(chooseSecretStore(std::move(candidates), *settings, true));
    QCOMPARE(next->kind(), Kind::system);
    QVERIFY_THROWS_EXCEPTION(SecretStoreError, await(next->read(digestKey)));

    // After an erase of everything nothing is expected any more.
    await(store.clearAll());
    QCOMPARE(await(store.read(digestKey)), std::optional<QString>());
}

void TestSecretStoreChoice::theFirstWriteRemembersTheStore()
{
    for (const Kind kind : {Kind::system, Kind::file}) {
        settings->clear();
        auto inner = std::make_unique<test::MemorySecretStore>();
        test::MemorySecretStore *raw = inner.get();
        ChosenSecretStore store(std::move(inner), kind, *settings, false);
        QCOMPARE(await(store.read(digestKey)), std::optional<QString>());
        QVERIFY(!settings->text(ChosenSecretStore::settingKey));
        await(store.write(digestKey, QStringLiteral("digest")));
        QCOMPARE(settings->text(ChosenSecretStore::settingKey), ChosenSecretStore::kindName(kind));
        QCOMPARE(raw->values.contains(ChosenSecretStore::markerKey), kind == Kind::system);
    }
}

QTEST_GUILESS_MAIN(TestSecretStoreChoice)
#include "tst_secret_store_choice.moc"
