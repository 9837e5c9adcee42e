#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/errors.h"

namespace peld {

// A secret store that cannot be used as it is. The lock screen offers "Try again" for
// every kind, and for a damaged file also the erase of the device.
class SecretStoreError : public UserError {
public:
    enum class Kind {
        damaged,      // the store's file cannot be read or parsed
        notAnswering, // the system's store does not answer
        refused,      // the system's store is locked or refused access
    };
    SecretStoreError(Kind kind, const QString &message) : UserError(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

    static SecretStoreError notAnswering();
    static SecretStoreError refused();

private:
    Kind kind_;
};

// The protected store for small secrets (password material, cloud sign-ins, lookup
// credentials). Every operation is asynchronous; a failure arrives as an exception in the
// future. Only the keys listed in `knownKeys()` are used, which is how `clearAll` finds
// every entry.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The value under `key`, or nothing when none is stored.
    virtual QFuture<std::optional<QString>> read(const QString &key) = 0;
    virtual QFuture<void> write(const QString &key, const QString &value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QFuture<void> remove(const QString &key) = 0;
    // Removes every known key.
    virtual QFuture<void> clearAll() = 0;

    // False for a store that keeps its values in a plain (owner-only) file rather than
    // the operating system's encrypted store. The password itself is never put there.
    virtual bool isProtected() const = 0;

    // Every key the application stores secrets under.
    static const QStringList &knownKeys();
};

} // namespace peld
