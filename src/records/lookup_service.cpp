#include "records/lookup_service.h"

#include "build_config.h"
#include "platform/secret_store.h"
#include "platform/web_address_policy.h"

#include <QCoroFuture>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcLookup, "peld.lookup")

namespace {

// The stored text, or an empty one; a failure is noted without the key's value.
QCoro::Task<QString> readSecret(SecretStore &secrets, const char *key)
{
    try {
        co_return (co_await secrets.read(QLatin1String(key))).value_or(QString());
    } catch (...) {
        qCDebug(lcLookup) << "Could not read" << key << "from the secret store";
        co_return QString();
    }
}

} // namespace

LookupService::LookupService(LookupCredentials credentials, QObject *parent)
    : QObject(parent), credentials_(std::move(credentials))
{
}

QString LookupService::defaultScope() { return QStringLiteral("https://%1/.default").arg(QLatin1String(build::dvsaApiHost)); }

LookupCredentials LookupService::emptyCredentials()
{
    LookupCredentials empty;
    empty.scope = defaultScope();
    return empty;
}

QCoro::Task<std::unique_ptr<LookupService>> LookupService::create(SecretStore &secrets)
{
    LookupCredentials read;
    read.scope = co_await readSecret(secrets, scopeKey);
    if (read.scope.isEmpty())
        read.scope = defaultScope();
    read.dvlaKey = co_await readSecret(secrets, dvlaKeyKey);
    read.dvsaKey = co_await readSecret(secrets, dvsaKeyKey);
    read.clientId = co_await readSecret(secrets, clientIdKey);
    read.clientSecret = co_await readSecret(secrets, clientSecretKey);
    read.tokenUrl = co_await readSecret(secrets, tokenUrlKey);
    // The client secret would travel to this address: plain http or a bare path is not kept.
    if (!read.tokenUrl.isEmpty() && !isSafeWebAddress(read.tokenUrl, PlainHttp::Never)) {
        qCDebug(lcLookup) << "The stored token address is not https; it is not used";
        read.tokenUrl.clear();
    }
    co_return std::make_unique<LookupService>(std::move(read));
}

void LookupService::clearCredentials()
{
    credentials_ = emptyCredentials();
    Q_EMIT changed();
}

} // namespace peld
