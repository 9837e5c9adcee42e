#include "platform/file_secret_store.h"

#include "core/errors.h"
#include "core/disk_sync.h"
#include "core/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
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
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink())
        return {};
    const auto damaged = [this] {
        return SecretStoreError(SecretStoreError::Kind::damaged, QStringLiteral("The secret store file %1 is damaged.")
                                                                     .arg(QDir::toNativeSeparators(path_)));
    };
    // A named pipe would never answer, a device never end, a folder mean nothing, and a
    // huge file is not ours: none of them is opened.
    if (!info.isFile() || info.size() > maxFileSize)
        throw damaged();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw SecretStoreError(SecretStoreError::Kind::damaged,
                               QStringLiteral("The secret store file %1 could not be read: %2.")
                                   .arg(QDir::toNativeSeparators(path_), file.errorString()));
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize)
        throw damaged();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw damaged();
    return doc.object();
}

void FileSecretStore::save(const QJsonObject &values) const
{
    // Never a file that `load` would take for a damaged store.
    const QByteArray data = QJsonDocument(values).toJson(QJsonDocument::Compact);
    if (data.size() > maxFileSize)
        throw UserError(QStringLiteral("The secret store could not be written: it would grow past the %1 KB its "
                                       "file may hold.")
                            .arg(maxFileSize / 1024));
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(dir))
        throw UserError(QStringLiteral("The secret store folder could not be created."));

    // Write a new file that is owner-only from its creation, then move it into place.
    const QString tmpPath = path_ + QStringLiteral(".tmp");
    QFile::remove(tmpPath);
    QFile tmp(tmpPath);
    errno = 0;
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw UserError(QStringLiteral("The secret store could not be written: %1").arg(failureOf(tmp, errno)));
    std::optional<QString> failure = writeEveryByte(tmp, data);
    if (!failure)
        failure = flushToDisk(tmp);
    if (failure) {
        tmp.close();
        QFile::remove(tmpPath);
        throw UserError(QStringLiteral("The secret store could not be written: %1").arg(*failure));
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
    // Removed rather than written empty: a full disk, or a damaged file, never keeps the
    // old secrets in place.
    for (const QString &path : {path_ + QStringLiteral(".tmp"), path_}) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
        if (ec)
            return failed<void>(UserError(QStringLiteral("The secret store file %1 could not be removed: %2.")
                                              .arg(QDir::toNativeSeparators(path),
                                                   QString::fromLocal8Bit(ec.message()))));
    }
    syncFolderToDisk(QFileInfo(path_).absolutePath());
    return QtFuture::makeReadyFuture();
}

} // namespace peld
