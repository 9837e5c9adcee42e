#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace peld {

class SecretStore;

// The credentials for looking up vehicle records at the DVLA and the DVSA. Held for a
// coming lookup; nothing reads them yet. Never logged or shown.
struct LookupCredentials {
    QString dvlaKey;
    QString dvsaKey;
    QString clientId;
    QString clientSecret;
    QString tokenUrl; // only an https address with a host; empty otherwise
    QString scope;

    bool operator==(const LookupCredentials &) const = default;
};

// Holds the lookup credentials in memory: read once from the secret store when made,
// forgotten when everything is erased. An observable value: changed() is announced
// whenever the credentials change.
class LookupService : public QObject {
    Q_OBJECT

public:
    static constexpr char dvlaKeyKey[] = "lookup_dvla_key";
    static constexpr char dvsaKeyKey[] = "lookup_dvsa_key";
    static constexpr char clientIdKey[] = "lookup_dvsa_client_id";
    static constexpr char clientSecretKey[] = "lookup_dvsa_client_secret";
    static constexpr char tokenUrlKey[] = "lookup_dvsa_token_url";
    static constexpr char scopeKey[] = "lookup_dvsa_scope";

    explicit LookupService(LookupCredentials credentials, QObject *parent = nullptr);

    // Reads the scope and then the five other keys, one after another. A missing value,
    // or a failing secret store, gives an empty text, so this never fails.
    static QCoro::Task<std::unique_ptr<LookupService>> create(SecretStore &secrets);

    // The DVSA service's host followed by "/.default".
    static QString defaultScope();
    // Nothing but the default scope.
    static LookupCredentials emptyCredentials();

    const LookupCredentials &credentials() const { return credentials_; }

    // Forgets the credentials (the default scope stays) and announces; the secret store
    // is left to the erase of everything.
    void clearCredentials();

Q_SIGNALS:
    void changed();

private:
    LookupCredentials credentials_;
};

} // namespace peld
