#include "platform/secret_store.h"

namespace peld {

SecretStoreError SecretStoreError::notAnswering()
{
    return SecretStoreError(Kind::notAnswering, QStringLiteral("The system's secret store is not answering."));
}

SecretStoreError SecretStoreError::refused()
{
    return SecretStoreError(Kind::refused, QStringLiteral("The system's secret store is locked or refused access to "
                                                          "PELD's secrets. Unlock it, then try again."));
}

const QStringList &SecretStore::knownKeys()
{
    static const QStringList keys{
        // App lock
        QStringLiteral("auth.salt"), QStringLiteral("auth.hash"), QStringLiteral("auth.rsalt"),
        QStringLiteral("auth.rhash"), QStringLiteral("auth.remembered"), QStringLiteral("auth.biometric"),
        QStringLiteral("auth.salt.next"), QStringLiteral("auth.hash.next"), QStringLiteral("auth.rsalt.next"),
        QStringLiteral("auth.rhash.next"),
        // Which store holds PELD's secrets
        QStringLiteral("secrets.marker"),
        // Cloud sign-ins
        QStringLiteral("onedrive_refresh_token"), QStringLiteral("onedrive_account"),
        QStringLiteral("gdrive_refresh_token"), QStringLiteral("gdrive_account"),
        // Vehicle lookup credentials
        QStringLiteral("lookup_dvla_key"), QStringLiteral("lookup_dvsa_key"),
        QStringLiteral("lookup_dvsa_client_id"), QStringLiteral("lookup_dvsa_client_secret"),
        QStringLiteral("lookup_dvsa_token_url"), QStringLiteral("lookup_dvsa_scope"),
    };
    return keys;
}

} // namespace peld
