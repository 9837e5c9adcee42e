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
    // When not negative: that many more writes and removals succeed, then the store stops
    // as a process would at a crash: that change and every later operation fail.
    int changesBeforeStop = -1;

private:
    bool takeFailure();
    bool takeChange();
    bool stopped_ = false;
    bool protected_;
};

} // namespace peld::test
