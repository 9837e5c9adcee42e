#include "frame/local_auth_service.h"

#include "core/errors.h"
#include "frame/recovery_code.h"
#include "platform/secret_store.h"

#include <QCoroFuture>
#include <QRandomGenerator>

namespace peld {

const QString LocalAuthService::saltKey = QStringLiteral("auth.salt");
const QString LocalAuthService::hashKey = QStringLiteral("auth.hash");
const QString LocalAuthService::recoverySaltKey = QStringLiteral("auth.rsalt");
const QString LocalAuthService::recoveryHashKey = QStringLiteral("auth.rhash");
const QString LocalAuthService::rememberedKey = QStringLiteral("auth.remembered");
const QString LocalAuthService::biometricKey = QStringLiteral("auth.biometric");

namespace {

QByteArray newSalt()
{
    QByteArray salt(LocalAuthService::saltLength, Qt::Uninitialized);
    for (char &byte : salt)
        byte = char(QRandomGenerator::system()->bounded(256));
    return salt;
}

QByteArray decodeStored(const QString &value)
{
    auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw UserError(QStringLiteral("The stored lock data is damaged."));
    return *decoded;
}

} // namespace

LocalAuthService::LocalAuthService(SecretStore &store, Pbkdf2 kdf) : store_(store), kdf_(kdf) {}

bool LocalAuthService::canKeepPassword() const { return store_.isProtected(); }

QCoro::Task<bool> LocalAuthService::isSetUp()
{
    const auto hash = co_await store_.read(hashKey);
    co_return hash.has_value();
}

// Salt first, then digest. Should the digest not be written, the earlier salt goes back
// so the earlier password or code keeps working.
QCoro::Task<void> LocalAuthService::writeDigest(QString saltName, QString hashName, QString text)
{
    const std::optional<QString> oldSalt = co_await store_.read(saltName);
    const QByteArray salt = newSalt();
    const QByteArray digest = co_await kdf_.derive(text, salt);
    co_await store_.write(saltName, QString::fromLatin1(salt.toBase64()));
    std::exception_ptr failure;
    try {
        co_await store_.write(hashName, QString::fromLatin1(digest.toBase64()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    try {
        if (oldSalt)
            co_await store_.write(saltName, *oldSalt);
        else
            co_await store_.remove(saltName);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<bool> LocalAuthService::matches(QString saltName, QString hashName, QString text)
{
    const std::optional<QString> salt = co_await store_.read(saltName);
    const std::optional<QString> hash = co_await store_.read(hashName);
    if (!salt || !hash)
        co_return false;
    const QByteArray stored = decodeStored(*hash);
    const QByteArray digest = co_await kdf_.derive(text, decodeStored(*salt));
    co_return constantTimeEquals(digest, stored);
}

QCoro::Task<void> LocalAuthService::setUp(QString password)
{
    co_await writeDigest(saltKey, hashKey, password);
    co_await forgetPassword();
    co_await disableBiometric();
}

QCoro::Task<bool> LocalAuthService::verify(QString password)
{
    co_return co_await matches(saltKey, hashKey, password);
}

QCoro::Task<std::optional<QString>> LocalAuthService::readCopy(QString key)
{
    if (!canKeepPassword())
        co_return std::nullopt;
    try {
        const std::optional<QString> value = co_await store_.read(key);
        if (value && !value->isEmpty())
            co_return value;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> LocalAuthService::writeCopy(QString key, QString password)
{
    if (!canKeepPassword())
        throw UserError(QStringLiteral("This device has no protected secret store, so the password cannot be kept."));
    co_await store_.write(key, password);
}

QCoro::Task<void> LocalAuthService::removeQuietly(QString key)
{
    try {
        co_await store_.remove(key);
    } catch (...) {
    }
}

QCoro::Task<std::optional<QString>> LocalAuthService::rememberedPassword() { return readCopy(rememberedKey); }

QCoro::Task<void> LocalAuthService::rememberPassword(QString password) { return writeCopy(rememberedKey, password); }

QCoro::Task<void> LocalAuthService::forgetPassword() { return removeQuietly(rememberedKey); }

QCoro::Task<std::optional<QString>> LocalAuthService::biometricPassword() { return readCopy(biometricKey); }

QCoro::Task<void> LocalAuthService::enableBiometric(QString password) { return writeCopy(biometricKey, password); }

QCoro::Task<void> LocalAuthService::disableBiometric() { return removeQuietly(biometricKey); }

QCoro::Task<bool> LocalAuthService::hasRecoveryCode()
{
    const auto hash = co_await store_.read(recoveryHashKey);
    co_return hash.has_value();
}

QCoro::Task<QString> LocalAuthService::createRecoveryCode()
{
    const QString code = generateRecoveryCode();
    co_await writeDigest(recoverySaltKey, recoveryHashKey, normaliseRecoveryCode(code));
    co_return code;
}

QCoro::Task<bool> LocalAuthService::verifyRecoveryCode(QString code)
{
    co_return co_await matches(recoverySaltKey, recoveryHashKey, normaliseRecoveryCode(code));
}

} // namespace peld
