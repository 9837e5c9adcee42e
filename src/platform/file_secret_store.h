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
    // Removes the file (and a temporary one left beside it).
    QFuture<void> clearAll() override;
    bool isProtected() const override { return false; }

    const QString &filePath() const { return path_; }

    // Only a regular file of at most this size is read; anything else at its place is a
    // damaged store.
    static constexpr qint64 maxFileSize = 1024 * 1024;

private:
    QJsonObject load() const;
    void save(const QJsonObject &values) const;

    QString path_;
};

} // namespace peld
