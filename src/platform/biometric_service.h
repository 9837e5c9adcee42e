#pragma once

#include <QFuture>
#include <QString>

namespace peld {

// The platform's check that the person at the device is its owner (a fingerprint, a
// face, Windows Hello). Every operation answers false on any failure. Start-up makes the
// one the platform offers; tests use a double.
class BiometricService {
public:
    virtual ~BiometricService() = default;

    // The device supports a user check.
    virtual QFuture<bool> available() = 0;
    // The device can check biometrics and has at least one kind enrolled.
    virtual QFuture<bool> hasBiometrics() = 0;
    // Asks the platform to verify the user, showing `reason`; true only when it passed.
    virtual QFuture<bool> authenticate(const QString &reason) = 0;
};

} // namespace peld
