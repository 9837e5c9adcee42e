#pragma once

#include "platform/secret_store.h"

#include <QHash>

namespace peld::test {

// In-memory secret store. `failNext` makes the next operation fail, to exercise error
// paths; `protectedStore` chooses what `isProtected` reports.
class MemorySecretStore final : public SecretStore {
public:
    explicit MemorySecretStore(bool protectedStore = true) : protected_(protectedStore) {}

    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;
    QFuture<void> clearAll() override;
    bool isProtected() const override { return protected_; }

    QHash<QString, QString> values;
    int failNext = 0; // number of coming operations that fail

private:
    bool takeFailure();
    bool protected_;
};

} // namespace peld::test
