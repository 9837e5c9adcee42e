#include "frame/lock/local_auth_service.h"

#include "core/errors.h"
#include "frame/lock/recovery_code.h"
#include "frame/lock/secret_text.h"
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
const QString LocalAuthService::stagedSaltKey = QStringLiteral("auth.salt.next");
const QString LocalAuthService::stagedHashKey = QStringLiteral("auth.hash.next");
const QString LocalAuthService::stagedRecoverySaltKey = QStringLiteral("auth.rsalt.next");
const QString LocalAuthService::stagedRecoveryHashKey = QStringLiteral("auth.rhash.next");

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
    co_await settle(passwordKeys);
    const auto hash = co_await store_.read(hashKey);
    co_return hash.has_value();
}

const LocalAuthService::DigestKeys LocalAuthService::passwordKeys{saltKey, hashKey, stagedSaltKey, stagedHashKey};
const LocalAuthService::DigestKeys LocalAuthService::recoveryKeys{recoverySaltKey, recoveryHashKey,
                                                                  stagedRecoverySaltKey, stagedRecoveryHashKey};

// A new pair goes in all or nothing, whatever moment the process stops at:
//   1. the new salt and digest are written under the staging keys (salt first);
//   2. the pair is copied to the keys peers and older versions read (salt first);
//   3. the staging keys are removed (digest first).
// A complete staging pair (its digest is there) is in force until it is removed, so a stop
// inside step 2 leaves the new secret working; a staging salt without its digest is an
// unfinished step 1 and counts for nothing. `settle` finishes or drops what a stopped
// change left behind. A failure reported on the way puts the earlier pair back.
QCoro::Task<void> LocalAuthService::writeDigest(DigestKeys keys, QString text)
{
    co_await settle(keys);
    const std::optional<QString> oldSalt = co_await store_.read(keys.salt);
    const std::optional<QString> oldHash = co_await store_.read(keys.hash);
    const QByteArray salt = newSalt();
    const QString saltText = QString::fromLatin1(salt.toBase64());
    const QString hashText = QString::fromLatin1((co_await kdf_.derive(text, salt)).toBase64());

    QList<std::pair<QString, std::optional<QString>>> replaced; // live keys written, with their earlier values
    std::exception_ptr failure;
    try {
        co_await store_.write(keys.stagedSalt, saltText);
        co_await store_.write(keys.stagedHash, hashText);
        co_await store_.write(keys.salt, saltText);
        replaced.append({keys.salt, oldSalt});
        co_await store_.write(keys.hash, hashText);
        replaced.append({keys.hash, oldHash});
        co_await store_.remove(keys.stagedHash);
        co_await store_.remove(keys.stagedSalt);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Back to the earlier pair: the live keys first (the staged pair stays in force until
    // they are whole again), then the staging keys. Should that fail as well, the staged
    // pair is still whole or gone, and the next start settles it.
    try {
        for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
            if (it->second)
                co_await store_.write(it->first, *it->second);
            else
                co_await store_.remove(it->first);
        }
        co_await store_.remove(keys.stagedHash);
        co_await store_.remove(keys.stagedSalt);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> LocalAuthService::settle(DigestKeys keys)
{
    const std::optional<QString> stagedHash = co_await store_.read(keys.stagedHash);
    const std::optional<QString> stagedSalt = co_await store_.read(keys.stagedSalt);
    if (stagedHash && stagedSalt) {
        co_await store_.write(keys.salt, *stagedSalt);
        co_await store_.write(keys.hash, *stagedHash);
    }
    if (stagedHash)
        co_await store_.remove(keys.stagedHash);
    if (stagedSalt)
        co_await store_.remove(keys.stagedSalt);
}

QCoro::Task<bool> LocalAuthService::matches(DigestKeys keys, QString text)
{
    // A whole staged pair is the newer secret, in force until the change is settled.
    std::optional<QString> hash = co_await store_.read(keys.stagedHash);
    std::optional<QString> salt;
    if (hash)
        salt = co_await store_.read(keys.stagedSalt);
    if (!hash || !salt) {
        salt = co_await store_.read(keys.salt);
        hash = co_await store_.read(keys.hash);
    }
    if (!salt || !hash)
        co_return false;
    const QByteArray stored = decodeStored(*hash);
    const QByteArray digest = co_await kdf_.derive(text, decodeStored(*salt));
    co_return constantTimeEquals(digest, stored);
}

QCoro::Task<void> LocalAuthService::setUp(QString password)
{
    co_await writeDigest(passwordKeys, password);
    co_await forgetPassword();
    co_await disableBiometric();
}

QCoro::Task<bool> LocalAuthService::verify(QString password)
{
    co_return co_await matches(passwordKeys, password);
}

QCoro::Task<std::optional<QString>> LocalAuthService::readCopy(QString key)
{
    if (!canKeepPassword())
        co_return std::nullopt;
    try {
        const std::optional<QString> value = co_await store_.read(key);
        // The caller's own copy, which it wipes once the check is done.
        if (value && !value->isEmpty())
            co_return ownCopy(*value);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> LocalAuthService::writeCopy(QString key, QString password)
{
    if (!canKeepPassword())
        throw UserError(QStringLiteral("This device has no protected secret store, so the password cannot be kept."));
    // The store's own copy: the caller wipes its password once the check is done.
    co_await store_.write(key, ownCopy(password));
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
    co_await settle(recoveryKeys);
    const auto hash = co_await store_.read(recoveryHashKey);
    co_return hash.has_value();
}

QCoro::Task<QString> LocalAuthService::createRecoveryCode()
{
    QString code = generateRecoveryCode();
    QString normal = normaliseRecoveryCode(code);
    const WipedOnExit wipedNormal(normal);
    try {
        co_await writeDigest(recoveryKeys, normal);
    } catch (...) {
        wipe(code); // never shown
        throw;
    }
    co_return code;
}

QCoro::Task<bool> LocalAuthService::verifyRecoveryCode(QString code)
{
    QString normal = normaliseRecoveryCode(code);
    const WipedOnExit wipedNormal(normal);
    co_return co_await matches(recoveryKeys, normal);
}

} // namespace peld
