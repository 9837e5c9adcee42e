#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace peld {

// How the forgotten-password screen ended.
enum class ForgotResult { recovered, erased };

// Everything the app lock knows: the salted digest of the password and of the recovery
// code, and the optional copies of the password kept for "Remember password" and
// biometric unlock. Every call reads the secret store afresh; nothing is cached.
class AuthService {
public:
    virtual ~AuthService() = default;

    virtual QCoro::Task<bool> isSetUp() = 0;
    // A new salt and digest for `password`; drops the remembered and biometric copies and
    // keeps the recovery code.
    virtual QCoro::Task<void> setUp(QString password) = 0;
    virtual QCoro::Task<bool> verify(QString password) = 0;

    // Nothing when none is kept, when it is empty or when it cannot be read.
    virtual QCoro::Task<std::optional<QString>> rememberedPassword() = 0;
    // Keeps `password` as given; the caller verifies it first.
    virtual QCoro::Task<void> rememberPassword(QString password) = 0;
    // Never fails.
    virtual QCoro::Task<void> forgetPassword() = 0;

    virtual QCoro::Task<std::optional<QString>> biometricPassword() = 0;
    virtual QCoro::Task<void> enableBiometric(QString password) = 0;
    virtual QCoro::Task<void> disableBiometric() = 0;

    virtual QCoro::Task<bool> hasRecoveryCode() = 0;
    // A new code, stored before it is returned (grouped, "XXXX-XXXX-XXXX-XXXX-XXXX");
    // the earlier code stops working.
    virtual QCoro::Task<QString> createRecoveryCode() = 0;
    virtual QCoro::Task<bool> verifyRecoveryCode(QString code) = 0;

    // False while secrets go to a plain file: then no copy of the password may be kept,
    // so "Remember password" and biometric unlock are not offered.
    virtual bool canKeepPassword() const = 0;
};

} // namespace peld
