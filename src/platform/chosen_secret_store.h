#pragma once

#include "platform/secret_store.h"

#include <QCoroTask>

#include <memory>

namespace peld {

class SettingsStore;

// The secret store PELD keeps its secrets in, remembered in the settings under
// `secrets.store` ("system" or "file") from its first write on, so that a later start
// never changes store silently.
//
// For the system's store a marker entry is written ahead of the first secret. While that
// store is known to hold PELD's secrets, a missing entry is checked against the marker:
// a locked or refused store reads every entry as missing, and that is an error, never an
// empty store.
class ChosenSecretStore final : public SecretStore {
public:
    enum class Kind { system, file };

    // `known`: the settings already name this store (or it was just found to hold PELD's
    // secrets), so the system's store must show the marker.
    ChosenSecretStore(std::unique_ptr<SecretStore> inner, Kind kind, SettingsStore &settings, bool known);

    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;
    QFuture<void> clearAll() override;
    bool isProtected() const override { return inner_->isProtected(); }

    Kind kind() const { return kind_; }
    SecretStore &inner() { return *inner_; }

    static const QString settingKey;
    static const QString markerKey;
    static QString kindName(Kind kind);

    // Remembers `kind` in the settings (and, for the system's store, writes the marker).
    QCoro::Task<void> remember();

private:
    QCoro::Task<std::optional<QString>> readChecked(QString key);
    QCoro::Task<void> writeRemembered(QString key, QString value);

    std::unique_ptr<SecretStore> inner_;
    Kind kind_;
    SettingsStore &settings_;
    bool known_;
};

} // namespace peld
