#pragma once

#include "platform/secret_store.h"

namespace peld {

// Where no operating-system secret service answers (a headless Linux box), secrets go
// into one JSON file readable only by its owner. It is not encrypted, so callers keep
// the app password itself out of it (`isProtected()` is false).
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString filePath);

    QFuture<std::optional<QString>> read(const QString &key) override;
    QFuture<void> write(const QString &key, const QString &value) override;
    QFuture<void> remove(const QString &key) override;
    QFuture<void> clearAll() override;
    bool isProtected() const override { return false; }

    const QString &filePath() const { return path_; }

private:
    QJsonObject load() const;
    void save(const QJsonObject &values) const;

    QString path_;
};

} // namespace peld
