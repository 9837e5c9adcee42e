#include "platform/file_secret_store.h"

#include "core/errors.h"
#include "core/disk_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <filesystem>

namespace peld {

namespace {

template <typename T>
QFuture<T> failed(const UserError &error)
{
    if (const auto *storeError = dynamic_cast<const SecretStoreError *>(&error))
        return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(*storeError));
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(UserError(error.message())));
}

} // namespace

FileSecretStore::FileSecretStore(QString filePath) : path_(std::move(filePath)) {}

QJsonObject FileSecretStore::load() const
{
    QFile file(path_);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SecretStoreError(SecretStoreError::Kind::damaged,
                               QStringLiteral("The secret store file %1 could not be read: %2.")
                                   .arg(QDir::toNativeSeparators(path_), file.errorString()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw SecretStoreError(SecretStoreError::Kind::damaged,
                               QStringLiteral("The secret store file %1 is damaged.")
                                   .arg(QDir::toNativeSeparators(path_)));
    return doc.object();
}

void FileSecretStore::save(const QJsonObject &values) const
{
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(dir))
        throw UserError(QStringLiteral("The secret store folder could not be created."));

    // Write a new file that is owner-only from its creation, then move it into place.
    const QString tmpPath = path_ + QStringLiteral(".tmp");
    QFile::remove(tmpPath);
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw UserError(QStringLiteral("The secret store could not be written: %1").arg(tmp.errorString()));
    const QByteArray data = QJsonDocument(values).toJson(QJsonDocument::Compact);
    if (tmp.write(data) != data.size() || !tmp.flush() || !syncFileToDisk(tmp)) {
        tmp.close();
        QFile::remove(tmpPath);
        throw UserError(QStringLiteral("The secret store could not be written: %1").arg(tmp.errorString()));
    }
    tmp.close();
    std::error_code ec;
    std::filesystem::rename(tmpPath.toStdString(), path_.toStdString(), ec);
    if (ec) {
        QFile::remove(tmpPath);
        throw UserError(QStringLiteral("The secret store could not be written: %1")
                            .arg(QString::fromStdString(ec.message())));
    }
    syncFolderToDisk(dir);
}

QFuture<std::optional<QString>> FileSecretStore::read(const QString &key)
{
    try {
        const QJsonObject values = load();
        const auto it = values.constFind(key);
        if (it == values.constEnd() || !it->isString())
            return QtFuture::makeReadyFuture(std::optional<QString>());
        return QtFuture::makeReadyFuture(std::optional<QString>(it->toString()));
    } catch (const UserError &e) {
        return failed<std::optional<QString>>(e);
    }
}

QFuture<void> FileSecretStore::write(const QString &key, const QString &value)
{
    try {
        QJsonObject values = load();
        values.insert(key, value);
        save(values);
        return QtFuture::makeReadyFuture();
    } catch (const UserError &e) {
        return failed<void>(e);
    }
}

QFuture<void> FileSecretStore::remove(const QString &key)
{
    try {
        QJsonObject values = load();
        if (values.contains(key)) {
            values.remove(key);
            save(values);
        }
        return QtFuture::makeReadyFuture();
    } catch (const UserError &e) {
        return failed<void>(e);
    }
}

QFuture<void> FileSecretStore::clearAll()
{
    try {
        save(QJsonObject());
        return QtFuture::makeReadyFuture();
    } catch (const UserError &e) {
        return failed<void>(e);
    }
}

} // namespace peld
