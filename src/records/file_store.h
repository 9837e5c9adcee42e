#pragma once

#include "records/copy_progress.h"
#include "records/import_result.h"

#include <QCoroTask>
#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace peld {

// What photo and document stores share: a folder of files named by new UUIDs, each file
// belonging to one record.
class FileStore {
public:
    // How a file is copied in, counting what it copied in `progress`: nothing on success,
    // else the reason. copyInto, unless a test puts a failing copy in its place.
    using Copy =
        std::function<std::optional<QString>(const QString &source, const QString &target, CopyProgress &progress)>;

    // A store over `folder` whose stored names end in one of `extensions`.
    FileStore(QString folder, QStringList extensions, Copy copy = {});

    const QString &folder() const { return folder_; }

    // The file of a stored name, or nothing when the name fails the stored-name rule
    // (isSafeFileName with the store's extensions) or would lead out of the folder. Names
    // arrive from other devices through sync, so every file operation goes through here.
    // The file is neither opened nor tested.
    std::optional<QString> fileFor(const QString &storedName) const;

    // Creates `folder` with its parents; fails with a UserError.
    static QFuture<void> makeFolder(const QString &folder);

    // The extension of a name's last component, from its last dot (not a leading one) to
    // the end, in lower case; empty when it has none.
    static QString extensionOf(const QString &name);
    // The last path component (after the last "/" or "\").
    static QString lastComponent(const QString &path);
    // A new random UUID followed by `extension`.
    static QString newStoredName(const QString &extension);

    // Why a file given to a store is not taken: nothing when `source` is a regular file
    // reached by its own path and its extension is one of `extensions`. A link is refused
    // rather than followed (it may lead anywhere, /etc/passwd included); a folder, a named
    // pipe or a device counts as gone, like a missing file.
    static std::optional<ImportOutcome> refusal(const QString &source, const QStringList &extensions);

    // Copies the regular file `source` to `target` through "<target>.part" in pieces, so
    // that `target` never holds half a file, counting each piece in `progress`. Nothing on
    // success; otherwise the system's reason ("No space left on device"), cancelledText()
    // once `progress` is cancelled, or changedText() when `source` changed while it was
    // read (a torn copy is never kept); nothing is left behind.
    static std::optional<QString> copyInto(const QString &source, const QString &target, CopyProgress &progress);
    static QString cancelledText();
    static QString changedText();
    // Adds the sizes of the files among `sources` that refusal() lets through to the total
    // of `progress`.
    static void countSizes(const QStringList &sources, const QStringList &extensions, CopyProgress &progress);
    // Removes `path` when it is a file (or a link); failures are ignored.
    static void removeQuietly(const QString &path);

    // Stores `source` (one refusal lets through) under the new name `storedName`:
    // copies it in, then calls `record` with the stored copy's size. When either fails
    // the copy is removed and the outcome says why.
    QCoro::Task<ImportOutcome> store(QString source, QString storedName,
                                     std::function<QFuture<void>(qint64 size)> record,
                                     std::shared_ptr<CopyProgress> progress) const;
    // Before an import and at start: removes the ".part" files a copy stopped part-way
    // left behind, and the files an add stopped before its row was written brought in.
    // A file that a row names (`namedByRows`, asked only when an add was stopped) is
    // never touched.
    QCoro::Task<void> clearLeftovers(std::function<QFuture<QSet<QString>>()> namedByRows) const;

private:
    QString folder_;
    QStringList extensions_;
    Copy copy_;
};

} // namespace peld
