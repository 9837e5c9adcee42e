#include "platform/secret_store_factory.h"

#include "core/settings_store.h"
#include "platform/file_secret_store.h"
#include "platform/keychain_secret_store.h"

#include <QCoroFuture>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcSecrets, "peld.secrets")

namespace {

// The lock's digest is there from the first password on.
const QString lockDigestKey = QStringLiteral("auth.hash");

// Whether `store` holds PELD's secrets; a store that cannot be read counts as holding
// them, so its error is shown rather than the store passed over.
QCoro::Task<bool> holdsSecrets(SecretStore &store)
{
    try {
        co_return (co_await store.read(lockDigestKey)).has_value();
    } catch (...) {
        co_return true;
    }
}

} // namespace

QCoro::Task<std::unique_ptr<ChosenSecretStore>> chooseSecretStore(SecretStoreCandidates candidates,
                                                                  SettingsStore &settings, bool holdsRecords)
{
    using Kind = ChosenSecretStore::Kind;
    auto chosen = [&](Kind kind, bool known) {
        return std::make_unique<ChosenSecretStore>(std::move(kind == Kind::system ? candidates.system : candidates.file),
                                                   kind, settings, known);
    };

    const std::optional<QString> remembered = settings.text(ChosenSecretStore::settingKey);
    if (remembered == ChosenSecretStore::kindName(Kind::system))
        co_return chosen(Kind::system, true);
    if (remembered == ChosenSecretStore::kindName(Kind::file))
        co_return chosen(Kind::file, true);

    if (candidates.systemAnswers && co_await holdsSecrets(*candidates.system)) {
        auto store = chosen(Kind::system, false);
        try {
            co_await store->remember();
        } catch (...) {
            qCWarning(lcSecrets) << "Could not mark the system's secret store as PELD's";
        }
        co_return store;
    }
    if (co_await holdsSecrets(*candidates.file)) {
        auto store = chosen(Kind::file, false);
        co_await store->remember();
        co_return store;
    }
    if (candidates.systemAnswers || holdsRecords)
        co_return chosen(Kind::system, false);
    qCWarning(lcSecrets) << "No system secret service answered; keeping secrets in an owner-only file";
    co_return chosen(Kind::file, false);
}

QCoro::Task<std::unique_ptr<SecretStore>> openSecretStore(const AppPaths &paths, SettingsStore &settings,
                                                          bool holdsRecords)
{
    SecretStoreCandidates candidates;
    // Once the settings name the store, whether the system's answers right now decides nothing.
    if (!settings.text(ChosenSecretStore::settingKey))
        candidates.systemAnswers = co_await KeychainSecretStore::probe();
    candidates.system = std::make_unique<KeychainSecretStore>();
    candidates.file = std::make_unique<FileSecretStore>(paths.secretsFile());
    co_return co_await chooseSecretStore(std::move(candidates), settings, holdsRecords);
}

} // namespace peld
