#pragma once

#include "core/errors.h"

namespace peld {

// No usable access token: the sign-in is missing, refused or could not be renewed.
// `needsSignIn` is true when the owner must sign in again.
class CloudAuthError : public CloudError {
public:
    CloudAuthError(const QString &message, bool needsSignIn) : CloudError(message), needsSignIn_(needsSignIn) {}
    bool needsSignIn() const noexcept { return needsSignIn_; }

private:
    bool needsSignIn_;
};

// A sign-in endpoint could not be reached.
class CloudNetworkError : public CloudAuthError {
public:
    explicit CloudNetworkError(const QString &message) : CloudAuthError(message, false) {}
};

} // namespace peld
