#pragma once

#include <QCoroTask>

namespace peld {

// The sign-in of one cloud drive.
class CloudAuth {
public:
    virtual ~CloudAuth() = default;

    // True when a non-empty sign-in token of this drive is kept in the secret store.
    // May fail.
    virtual QCoro::Task<bool> isSignedIn() = 0;
    // Forgets the sign-in: the stored token and account name are deleted.
    virtual QCoro::Task<void> signOut() = 0;
};

} // namespace peld
