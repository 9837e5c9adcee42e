#include "platform/secret_store_factory.h"

#include "platform/file_secret_store.h"
#include "platform/keychain_secret_store.h"

#include <QCoroFuture>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcSecrets, "peld.secrets")

QCoro::Task<std::unique_ptr<SecretStore>> openSecretStore(const AppPaths &paths)
{
    const bool osStore = co_await KeychainSecretStore::probe();
    if (osStore)
        co_return std::make_unique<KeychainSecretStore>();
    qCWarning(lcSecrets) << "No system secret service answered; keeping secrets in the owner-only file"
                         << paths.secretsFile();
    co_return std::make_unique<FileSecretStore>(paths.secretsFile());
}

} // namespace peld
