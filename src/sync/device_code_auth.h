#pragma once

#include "platform/http_client.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_provider.h"

#include <QJsonObject>

namespace peld {

class Clock;
class Delay;
class SecretStore;

// The OAuth 2.0 device-code sign-in of one provider. The refresh token and the account
// label live in the secret store; the access token only in memory.
class DeviceCodeAuth : public CloudAuth {
public:
    DeviceCodeAuth(CloudProvider provider, SecretStore &secrets, const Clock &clock, Delay &delay,
                   HttpTimeouts timeouts = {});

    const CloudProvider &provider() const { return provider_; }

    QCoro::Task<bool> isSignedIn() override;
    QCoro::Task<DeviceCode> beginSignIn() override;
    QCoro::Task<void> completeSignIn(DeviceCode code, CancelTest cancelled) override;
    QCoro::Task<std::optional<QString>> accountName() override;
    QCoro::Task<void> signOut() override;
    std::optional<QString> cannotSignIn() const override;

    // A valid access token, renewed from the refresh token when it is missing, within
    // two minutes of its expiry or `force` is set.
    QCoro::Task<QString> accessToken(bool force = false);

    // How long polling rides out failures to reach the token endpoint.
    static constexpr int networkGraceSeconds = 180;
    static constexpr int renewalMarginSeconds = 120;
    // The largest answer a sign-in endpoint may send; theirs are a few hundred bytes.
    static constexpr qint64 maxAnswerBytes = 1024 * 1024;
    // The longest token and account label kept; the providers' are a few hundred to two
    // thousand characters.
    static constexpr qsizetype maxTokenChars = 8192;
    static constexpr qsizetype maxAccountChars = 512;

private:
    QCoro::Task<QJsonObject> postForm(QUrl url, QStringList fieldOrder, QHash<QString, QString> values);
    QCoro::Task<void> store(QJsonObject response);
    QString describe(const QJsonObject &response, const QString &fallback) const;
    QCoro::Task<std::optional<QString>> safeRead(QString key);
    QCoro::Task<void> fetchAccountName();
    QString verificationUriFrom(const QJsonObject &response) const;

    CloudProvider provider_;
    SecretStore &secrets_;
    const Clock &clock_;
    Delay &delay_;
    HttpTimeouts timeouts_;
    QString accessToken_;
    QDateTime expiresAt_;
};

class OneDriveAuth final : public DeviceCodeAuth {
public:
    OneDriveAuth(SecretStore &secrets, const Clock &clock, Delay &delay)
        : DeviceCodeAuth(CloudProvider::oneDrive(), secrets, clock, delay) {}
};

class GoogleDriveAuth final : public DeviceCodeAuth {
public:
    GoogleDriveAuth(SecretStore &secrets, const Clock &clock, Delay &delay)
        : DeviceCodeAuth(CloudProvider::googleDrive(), secrets, clock, delay) {}
};

} // namespace peld
