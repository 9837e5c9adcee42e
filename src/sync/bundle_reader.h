#pragma once

#include "sync/bundle_format.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <memory>

namespace peld {

// Where one entry's data lies in a bundle.
struct BundleEntry {
    qint64 offset = 0;
    qint64 length = 0;
};

// Reads a sync bundle (see BundleWriter): opening walks every entry header, seeking over
// the data, and keeps an index of the names a bundle can use: "sync.json", "_end", and
// "photos/" or "documents/" followed by a name the stored-name rule accepts with the
// photo or the document extensions. Other entries are checked and passed over, so memory
// follows the entries kept, at most bundle::maxFileEntries of them. Entries are then read
// or copied out one at a time. Nothing is ever extracted under a name the bundle chose:
// the caller names the target. Blocking, and for one thread at a time.
//
// Failures: a BundleError with the owner's sentence (a file that is not a bundle, is cut
// short or damaged, lacks an entry, or holds a document that is too large), a
// FileAccessError when a file cannot be opened, read or written.
class BundleReader {
public:
    static std::unique_ptr<BundleReader> open(const QString &path);
    // Over a device already open for reading (a file or a buffer); takes it. A bundle
    // with more than `maxFiles` photo and document entries is damaged.
    static std::unique_ptr<BundleReader> read(std::unique_ptr<QIODevice> device,
                                              qint64 maxFiles = bundle::maxFileEntries);
    ~BundleReader();

    // "That sync file is incomplete or damaged (...)": a file cut short or damaged.
    static QString incompleteText();

    bool contains(const QString &name) const { return entries_.contains(name); }
    const QHash<QString, BundleEntry> &entries() const { return entries_; }

    // The bytes of "sync.json", at most 64 MiB.
    QByteArray readDocument();
    // Copies the entry into `target` through "<target>.part" in pieces of at most 1 MiB,
    // then renames it into place; a failed copy leaves no ".part" file.
    void extractTo(const QString &name, const QString &target);
    void close();

private:
    explicit BundleReader(std::unique_ptr<QIODevice> device) : device_(std::move(device)) {}
    void index(qint64 maxFiles);
    QByteArray readAt(qint64 offset, qint64 length);

    std::unique_ptr<QIODevice> device_;
    QHash<QString, BundleEntry> entries_;
};

// Opens the sync file at `path` for reading. Only a regular file (or a link to one) is
// opened: a folder, a named pipe or a device fails at once, never waiting for a writer or
// reading without end. Fails with a FileAccessError.
std::unique_ptr<QFile> openSyncFile(const QString &path);

// True when the file begins with the bundle's magic; fails with a FileAccessError when it
// cannot be opened.
bool looksLikeBundle(const QString &path);

} // namespace peld
