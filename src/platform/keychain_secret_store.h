#pragma once

#include "platform/secret_store.h"

namespace peld {

// The operating system's secret store (Windows Credential Manager, Secret Service on
// Linux) through qtkeychain. Must be used from a thread with an event loop.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("PELD"));

    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;
    QFuture<void> clearAll() override;
    bool isProtected() const override { return true; }

    // Whether an OS secret service answers here: a read that fails for any reason but a
    // missing entry means there is none.
    static QFuture<bool> probe(const QString &service = QStringLiteral("PELD"));

private:
    QString service_;
};

} // namespace peld
