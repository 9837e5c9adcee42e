#pragma once

#include "frame/lock/auth_service.h"
#include "frame/lock/pbkdf2.h"

namespace peld {

class SecretStore;

// The app lock over the secret store (keys "auth.*").
class LocalAuthService final : public AuthService {
public:
    explicit LocalAuthService(SecretStore &store, Pbkdf2 kdf = Pbkdf2());

    QCoro::Task<bool> isSetUp() override;
    QCoro::Task<void> setUp(QString password) override;
    QCoro::Task<bool> verify(QString password) override;
    QCoro::Task<std::optional<QString>> rememberedPassword() override;
    QCoro::Task<void> rememberPassword(QString password) override;
    QCoro::Task<void> forgetPassword() override;
    QCoro::Task<std::optional<QString>> biometricPassword() override;
    QCoro::Task<void> enableBiometric(QString password) override;
    QCoro::Task<void> disableBiometric() override;
    QCoro::Task<bool> hasRecoveryCode() override;
    QCoro::Task<QString> createRecoveryCode() override;
    QCoro::Task<bool> verifyRecoveryCode(QString code) override;
    bool canKeepPassword() const override;

    static const QString saltKey, hashKey, recoverySaltKey, recoveryHashKey, rememberedKey, biometricKey;
    // Where a new pair waits while it replaces the stored one.
    static const QString stagedSaltKey, stagedHashKey, stagedRecoverySaltKey, stagedRecoveryHashKey;
    static constexpr int saltLength = 16;

private:
    struct DigestKeys {
        QString salt, hash, stagedSalt, stagedHash;
    };
    static const DigestKeys passwordKeys, recoveryKeys;

    QCoro::Task<void> writeDigest(DigestKeys keys, QString text);
    // Finishes a change that stopped with its staged pair whole, or drops one that stopped earlier.
    QCoro::Task<void> settle(DigestKeys keys);
    QCoro::Task<bool> matches(DigestKeys keys, QString text);
    QCoro::Task<std::optional<QString>> readCopy(QString key);
    QCoro::Task<void> writeCopy(QString key, QString password);
    QCoro::Task<void> removeQuietly(QString key);

    SecretStore &store_;
    Pbkdf2 kdf_;
};

} // namespace peld
