#include "sync/bundle_reader.h"

#include "core/errors.h"
#include "records/document_service.h"
#include "records/part_file.h"
#include "records/photo_service.h"
#include "records/stored_file_name.h"
#include "sync/file_access_error.h"

#include <QFileInfo>
#include <QtEndian>

#include <optional>

namespace peld {

namespace {

[[noreturn]] void incomplete() { throw BundleError(BundleReader::incompleteText()); }

QString missingText(const QString &name)
{
    return QStringLiteral("That sync file is missing \"%1\".").arg(name);
}

// The entry headers of a device read through one window of bytes, so that a bundle of
// many small entries is read in large pieces rather than a read and a seek per entry.
// The window grows while headers follow one another and shrinks again when the reader
// seeks over an entry's data, so that a bundle of large photos costs no more reading.
class HeaderWindow {
public:
    explicit HeaderWindow(QIODevice &device) : device_(device) {}

    // The `length` bytes at `position`, valid until the next call; the caller has checked
    // that they lie inside the device.
    const char *at(qint64 position, qint64 length)
    {
        const qint64 end = start_ + bytes_.size();
        if (position < start_ || position + length > end) {
            piece_ = position <= end && position >= start_ ? std::min(piece_ * 2, maxPieceBytes) : minPieceBytes;
            if (!device_.seek(position))
                incomplete();
            bytes_ = device_.read(std::max(length, piece_));
            start_ = position;
            if (bytes_.size() < length)
                incomplete();
        }
        return bytes_.constData() + (position - start_);
    }

private:
    static constexpr qint64 minPieceBytes = 4 * 1024;
    static constexpr qint64 maxPieceBytes = 256 * 1024;
    QIODevice &device_;
    QByteArray bytes_;
    qint64 start_ = 0;
    qint64 piece_ = minPieceBytes;
};

// The index name of an entry when the bundle can use it: the document, the closing
// entry, or a photo or document file whose name passes the stored-name rule.
std::optional<QString> usableName(QByteArrayView name)
{
    static const QByteArray document = bundle::documentEntry().toUtf8();
    static const QByteArray end = bundle::endEntry().toUtf8();
    static const QByteArray photos = bundle::photoEntry({}).toUtf8();
    static const QByteArray documents = bundle::documentFileEntry({}).toUtf8();
    if (name == document || name == end)
        return QString::fromUtf8(name);
    const QStringList *extensions = nullptr;
    qsizetype prefix = 0;
    if (name.startsWith(photos)) {
        extensions = &PhotoService::photoExtensions();
        prefix = photos.size();
    } else if (name.startsWith(documents)) {
        extensions = &DocumentService::documentExtensions();
        prefix = documents.size();
    } else {
        return std::nullopt;
    }
    if (!isSafeFileName(QString::fromUtf8(name.sliced(prefix)), *extensions))
        return std::nullopt;
    return QString::fromUtf8(name);
}

} // namespace

QString BundleReader::incompleteText()
{
    return QStringLiteral("That sync file is incomplete or damaged (perhaps the copy or download did not finish). "
                          "Export it again and retry.");
}

std::unique_ptr<QFile> openSyncFile(const QString &path)
{
    // Asked before opening: opening a named pipe waits for a writer, and a device such
    // as /dev/zero never ends.
    const QFileInfo info(path);
    if (!info.isFile())
        throw FileAccessError(QStringLiteral("Could not read %1: it is not a regular file.").arg(path));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(path, file->errorString()));
    return file;
}

std::unique_ptr<BundleReader> BundleReader::open(const QString &path) { return read(openSyncFile(path)); }

std::unique_ptr<BundleReader> BundleReader::read(std::unique_ptr<QIODevice> device, qint64 maxFiles)
{
    std::unique_ptr<BundleReader> reader(new BundleReader(std::move(device)));
    reader->index(maxFiles);
    return reader;
}

BundleReader::~BundleReader() { close(); }

QByteArray BundleReader::readAt(qint64 offset, qint64 length)
{
    if (!device_->seek(offset))
        incomplete();
    QByteArray bytes = device_->read(length);
    if (bytes.size() != length)
        incomplete();
    return bytes;
}

void BundleReader::index(qint64 maxFiles)
{
    const qint64 size = device_->size();
    if (size < bundle::magic().size() || device_->read(bundle::magic().size()) != bundle::magic())
        throw BundleError(QStringLiteral("That file is not a PELD sync file."));

    HeaderWindow window(*device_);
    bool endSeen = false;
    qint64 files = 0;
    qint64 position = bundle::magic().size();
    while (position < size) {
        // Every length is checked against what remains, so no sum can overflow.
        if (size - position < 4)
            incomplete();
        const quint32 nameLength = qFromBigEndian<quint32>(window.at(position, 4));
        if (nameLength == 0 || nameLength > bundle::maxNameBytes)
            incomplete();
        if (size - position - 4 < qint64(nameLength) + 8)
            incomplete();
        const char *header = window.at(position + 4, qint64(nameLength) + 8);
        const quint64 dataLength = qFromBigEndian<quint64>(header + nameLength);
        const qint64 start = position + 4 + qint64(nameLength) + 8;
        if (dataLength >> 63)
            incomplete();
        if (qint64(dataLength) > size - start)
            incomplete();
        if (const std::optional<QString> name = usableName(QByteArrayView(header, nameLength))) {
            // A name that comes again replaces its earlier entry and counts once.
            const bool added = !entries_.contains(*name);
            entries_.insert(*name, BundleEntry{start, qint64(dataLength)});
            if (*name == bundle::endEntry())
                endSeen = true;
            else if (added && *name != bundle::documentEntry() && ++files > maxFiles)
                incomplete();
        }
        position = start + qint64(dataLength);
    }
    if (!endSeen)
        incomplete();
}

QByteArray BundleReader::readDocument()
{
    const auto found = entries_.constFind(bundle::documentEntry());
    if (found == entries_.constEnd())
        throw BundleError(missingText(bundle::documentEntry()));
    if (found->length > bundle::maxDocumentBytes)
        throw BundleError(QStringLiteral("\"sync.json\" is too large."));
    return readAt(found->offset, found->length);
}

void BundleReader::extractTo(const QString &name, const QString &target)
{
    const auto found = entries_.constFind(name);
    if (found == entries_.constEnd())
        throw BundleError(missingText(name));
    const BundleEntry entry = *found;

    // A failure anywhere below leaves no ".part" file: PartFile removes it.
    PartFile part(target);
    if (!part.open())
        throw FileWriteError(part.path(), part.errorString());
    if (!device_->seek(entry.offset))
        incomplete();
    for (qint64 remaining = entry.length; remaining > 0;) {
        const QByteArray piece = device_->read(qMin(remaining, bundle::pieceBytes));
        if (piece.isEmpty())
            incomplete();
        if (!part.write(piece))
            throw FileWriteError(part.path(), part.errorString());
        remaining -= piece.size();
    }
    if (!part.commit())
        throw FileWriteError(target, part.errorString());
}

void BundleReader::close()
{
    if (device_)
        device_->close();
}

bool looksLikeBundle(const QString &path)
{
    const std::unique_ptr<QFile> file = openSyncFile(path);
    return file->read(bundle::magic().size()) == bundle::magic();
}

} // namespace peld
