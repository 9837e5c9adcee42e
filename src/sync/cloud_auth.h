#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace peld {

// One device authorization under way: what the owner is shown and what polling needs.
struct DeviceCode {
    QString deviceCode; // never shown
    QString userCode;
    QString verificationUri;
    QDateTime expiresAt;
    int interval = 5; // seconds between polls
};

// What a copy built without one of the drive's settings (its client id, or the client
// secret a drive asks for with it) says of signing in to it.
inline QString builtWithoutClientIdText(const QString &driveName, const QString &setting = QStringLiteral("client id"))
{
    return QStringLiteral("This copy of PELD was built without a %1 %2, so it cannot sign in to %1.")
        .arg(driveName, setting);
}

// The sign-in of one cloud drive.
class CloudAuth {
public:
    using CancelTest = std::function<bool()>;

    virtual ~CloudAuth() = default;

    // True when a non-empty sign-in token of this drive is kept in the secret store.
    virtual QCoro::Task<bool> isSignedIn() = 0;
    // Asks the provider for a code the owner enters on the provider's page.
    virtual QCoro::Task<DeviceCode> beginSignIn() = 0;
    // Polls until the owner has approved `code`, declined it, it expired or `cancelled`
    // answers true; failures raise CloudAuthError.
    virtual QCoro::Task<void> completeSignIn(DeviceCode code, CancelTest cancelled) = 0;
    // The account label kept at sign-in, if any.
    virtual QCoro::Task<std::optional<QString>> accountName() = 0;
    // Forgets the sign-in: the stored token and account name are deleted. Never raises.
    virtual QCoro::Task<void> signOut() = 0;
    // Why this copy cannot sign in at all (built without a setting the drive needs), or
    // nothing when it can.
    virtual std::optional<QString> cannotSignIn() const { return std::nullopt; }
};

} // namespace peld
