#pragma once

#include "platform/biometric_service.h"

namespace peld {

// A system without a user check this application can reach: it is never available.
class UnavailableBiometricService final : public BiometricService {
public:
    QFuture<bool> available() override;
    QFuture<bool> hasBiometrics() override;
    QFuture<bool> authenticate(const QString &reason) override;
};

} // namespace peld
