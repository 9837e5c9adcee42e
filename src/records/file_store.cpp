#include "records/file_store.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/owner_only.h"
#include "records/part_file.h"
#include "records/stored_file_name.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace peld {

namespace {

constexpr qint64 copyPieceBytes = 1024 * 1024;

} // namespace

FileStore::FileStore(QString folder, QStringList extensions, Copy copy)
    : folder_(std::move(folder)), extensions_(std::move(extensions)), copy_(copy ? std::move(copy) : Copy(&copyInto))
{
}

std::optional<QString> FileStore::fileFor(const QString &storedName) const
{
    if (!isSafeFileName(storedName, extensions_))
        return std::nullopt;
    const QString folder = QDir::cleanPath(QDir(folder_).absolutePath());
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + storedName);
    if (QFileInfo(path).absolutePath() != folder)
        return std::nullopt;
    return path;
}

QFuture<void> FileStore::makeFolder(const QString &folder)
{
    return runInBackground([folder] {
        if (!makeOwnerOnlyFolder(folder))
            throw UserError(QStringLiteral("Could not create the folder %1.").arg(folder));
    });
}

QString FileStore::lastComponent(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString last = path.mid(cut + 1);
    if (!last.isEmpty())
        return last;
    QString trimmed = path;
    while (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\')))
        trimmed.chop(1);
    return trimmed.isEmpty() ? QString() : lastComponent(trimmed);
}

QString FileStore::extensionOf(const QString &name)
{
    const QString last = lastComponent(name);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return last.mid(dot).toLower();
}

QString FileStore::newStoredName(const QString &extension)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

std::optional<ImportOutcome> FileStore::refusal(const QString &source, const QStringList &extensions)
{
    using Kind = ImportOutcome::Kind;
    if (!extensions.contains(extensionOf(source)))
        return ImportOutcome{Kind::skipped, {}};
    const QFileInfo info(source);
    if (info.isSymLink())
        return ImportOutcome{Kind::link, {}};
    // A named pipe or a device would never end, or never start.
    if (!info.isFile())
        return ImportOutcome{Kind::skipped, {}};
    return std::nullopt;
}

std::optional<QString> FileStore::copyInto(const QString &source, const QString &target)
{
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile())
        return QStringLiteral("It is no longer a regular file.");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    PartFile part(target);
    if (!part.open())
        return part.errorString();
    while (!in.atEnd()) {
        const QByteArray piece = in.read(copyPieceBytes);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError)
            return in.errorString();
        if (piece.isEmpty())
            break;
        if (!part.write(piece))
            return part.errorString();
    }
    if (!part.commit())
        return part.errorString();
    return std::nullopt;
}

QCoro::Task<ImportOutcome> FileStore::store(QString source, QString storedName,
                                            std::function<QFuture<void>(qint64 size)> record) const
{
    const std::optional<QString> target = fileFor(storedName);
    if (!target)
        co_return ImportOutcome{ImportOutcome::Kind::failed, QStringLiteral("Its new name is not usable.")};
    std::optional<QString> failure;
    try {
        failure = co_await runInBackground([copy = copy_, source, path = *target] { return copy(source, path); });
        if (!failure)
            co_await record(QFileInfo(*target).size());
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!failure)
        co_return ImportOutcome{ImportOutcome::Kind::added, {}};
    removeQuietly(*target);
    co_return ImportOutcome{ImportOutcome::Kind::failed, *failure};
}

QFuture<void> FileStore::clearLeftovers() const
{
    return runInBackground([folder = folder_] { removeLeftoverPartFiles(folder); });
}

void FileStore::removeQuietly(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace peld
