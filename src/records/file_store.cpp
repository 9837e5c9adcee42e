#include "records/file_store.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/owner_only.h"
#include "core/whole_file.h"
#include "records/part_file.h"
#include "records/stored_file_name.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <algorithm>

#include <sys/stat.h>

namespace peld {

namespace {

Q_LOGGING_CATEGORY(lcFileStore, "peld.files")

constexpr qint64 copyPieceBytes = 1024 * 1024;

// An add marks its stored name in this folder of the store before its copy begins and
// lifts the mark once its row is written or its copy removed: a mark that stays names a
// file an add stopped part-way (a crash, a power cut) may have left with no row.
QString markFolderOf(const QString &folder) { return QDir(folder).filePath(QStringLiteral(".adding")); }

// The marks of the adds running in this process, by their absolute path.
struct Marks {
    QMutex mutex;
    QSet<QString> paths;
};

Marks &marks()
{
    static Marks all;
    return all;
}

QString markKey(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Puts the mark on the disk; the system's reason when it could not.
std::optional<QString> placeMark(const QString &mark)
{
    Marks &all = marks();
    const QMutexLocker lock(&all.mutex);
    all.paths.insert(markKey(mark));
    const QString folder = QFileInfo(mark).absolutePath();
    if (!makeOwnerOnlyFolder(folder))
        return QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(folder));
    return writeWholeFile(mark, QByteArray());
}

// Removes the mark, and the folder of marks once no add of this process uses it.
void liftMark(const QString &mark)
{
    Marks &all = marks();
    const QMutexLocker lock(&all.mutex);
    QFile::remove(mark);
    all.paths.remove(markKey(mark));
    const QString folder = markKey(QFileInfo(mark).absolutePath());
    const bool inUse = std::any_of(all.paths.cbegin(), all.paths.cend(), [&folder](const QString &path) {
        return QFileInfo(path).absolutePath() == folder;
    });
    if (!inUse)
        QDir().rmdir(folder);
}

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
        // A folder an earlier version made for everyone to read is the owner's from now on.
        if (!keepToOwner(folder))
            qCWarning(lcFileStore).noquote() << "Could not make" << folder << "the owner's alone";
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

QString FileStore::cancelledText() { return QStringLiteral("The copy was cancelled."); }

QString FileStore::changedText()
{
    return QStringLiteral("It changed while it was being copied; add it again once nothing is writing to it.");
}

void FileStore::countSizes(const QStringList &sources, const QStringList &extensions, CopyProgress &progress)
{
    for (const QString &source : sources) {
        if (!refusal(source, extensions))
            progress.addTotal(QFileInfo(source).size());
    }
}

namespace {

// What tells one state of a file's content from another: its length, its identity and
// when its content and its details last changed, as the system keeps them.
struct ContentStamp {
    qint64 size = 0;
    qint64 device = 0, inode = 0;
    qint64 modifiedSeconds = 0, modifiedNanoseconds = 0;
    qint64 changedSeconds = 0, changedNanoseconds = 0;
    friend bool operator==(const ContentStamp &, const ContentStamp &) = default;
};

std::optional<ContentStamp> stampOf(int handle)
{
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return std::nullopt;
    return ContentStamp{qint64(st.st_size),       qint64(st.st_dev),         qint64(st.st_ino),
                        qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec),
                        qint64(st.st_ctim.tv_nsec)};
}

} // namespace

std::optional<QString> FileStore::copyInto(const QString &source, const QString &target, CopyProgress &progress)
{
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile())
        return QStringLiteral("It is no longer a regular file.");
    if (progress.cancelled())
        return cancelledText();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const std::optional<ContentStamp> before = stampOf(in.handle());
    PartFile part(target);
    if (!part.open())
        return part.errorString();
    qint64 copied = 0;
    while (!in.atEnd()) {
        if (progress.cancelled())
            return cancelledText();
        const QByteArray piece = in.read(copyPieceBytes);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError)
            return in.errorString();
        if (piece.isEmpty())
            break;
        if (!part.write(piece))
            return part.errorString();
        copied += piece.size();
        progress.addDone(piece.size());
    }
    // A file written to while it was read would be kept torn: half old, half new.
    const std::optional<ContentStamp> after = stampOf(in.handle());
    if (!before || !after || *before != *after || copied != before->size)
        return changedText();
    if (!part.commit())
        return part.errorString();
    return std::nullopt;
}

QCoro::Task<ImportOutcome> FileStore::store(QString source, QString storedName,
                                            std::function<QFuture<void>(qint64 size)> record,
                                            std::shared_ptr<CopyProgress> progress) const
{
    if (!progress)
        progress = std::make_shared<CopyProgress>();
    const std::optional<QString> target = fileFor(storedName);
    if (!target)
        co_return ImportOutcome{ImportOutcome::Kind::failed, QStringLiteral("Its new name is not usable.")};
    const QString mark = QDir(markFolderOf(folder_)).filePath(storedName);
    std::optional<QString> failure;
    try {
        failure = co_await runInBackground([copy = copy_, source, path = *target, mark,
                                            progress]() -> std::optional<QString> {
            if (const std::optional<QString> unmarked = placeMark(mark))
                return unmarked;
            return copy(source, path, *progress);
        });
        if (!failure)
            co_await record(QFileInfo(*target).size());
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (failure)
        removeQuietly(*target);
    liftMark(mark);
    if (!failure)
        co_return ImportOutcome{ImportOutcome::Kind::added, {}};
    co_return ImportOutcome{ImportOutcome::Kind::failed, *failure};
}

QCoro::Task<void> FileStore::clearLeftovers(std::function<QFuture<QSet<QString>>()> namedByRows) const
{
    const QString folder = folder_;
    const QStringList stopped = co_await runInBackground([folder] {
        removeLeftoverPartFiles(folder);
        QStringList names;
        const QDir markFolder(markFolderOf(folder));
        Marks &all = marks();
        const QMutexLocker lock(&all.mutex);
        for (const QString &name : markFolder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!all.paths.contains(markKey(markFolder.filePath(name))))
                names.append(name);
        }
        return names;
    });
    if (stopped.isEmpty())
        co_return;
    QSet<QString> named;
    try {
        named = co_await namedByRows();
    } catch (const std::exception &e) {
        // Without the rows nothing is known to be stray: the marks stay for the next time.
        qCWarning(lcFileStore).noquote() << "Could not read which files the rows name:" << errorText(e);
        co_return;
    }
    QList<std::pair<QString, std::optional<QString>>> marked;
    for (const QString &name : stopped)
        marked.append({QDir(markFolderOf(folder)).filePath(name), named.contains(name) ? std::nullopt : fileFor(name)});
    co_await runInBackground([marked] {
        for (const auto &[mark, stray] : marked) {
            if (stray && QFileInfo(*stray).exists() && QFile::remove(*stray))
                qCDebug(lcFileStore).noquote() << "Removed" << *stray << "brought in by an add that did not finish";
            QFile::remove(mark);
        }
    });
    co_await runInBackground([folder] {
        Marks &all = marks();
        const QMutexLocker lock(&all.mutex);
        QDir().rmdir(markFolderOf(folder)); // only when empty
    });
}

void FileStore::removeQuietly(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace peld
