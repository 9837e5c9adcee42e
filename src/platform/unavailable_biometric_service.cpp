#include "platform/unavailable_biometric_service.h"

namespace peld {

QFuture<bool> UnavailableBiometricService::available() { return QtFuture::makeReadyFuture(false); }

QFuture<bool> UnavailableBiometricService::hasBiometrics() { return QtFuture::makeReadyFuture(false); }

QFuture<bool> UnavailableBiometricService::authenticate(const QString &) { return QtFuture::makeReadyFuture(false); }

} // namespace peld
