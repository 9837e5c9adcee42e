#include "platform/biometric_service.h"

#include "platform/unavailable_biometric_service.h"

namespace peld {

namespace {
BiometricService *override_ = nullptr;
}

BiometricService &BiometricService::instance()
{
    // A service set through setInstance wins; otherwise one static unavailable service is shared
    // by all callers.
    if (override_)
        return *override_;
    static UnavailableBiometricService platform;
    return platform;
}

void BiometricService::setInstance(BiometricService *service) { override_ = service; }

} // namespace peld
