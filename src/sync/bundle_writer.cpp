/*
 * Streams a sync bundle into a WholeFileWriter. The constructor writes the magic, each add writes
 * a header and then its data, and close appends the empty "_end" entry and commits. A failed write
 * drops the WholeFileWriter, so every later call fails with "the file is already closed".
 * Destroying the writer without a successful close gives the file up.
 */
#include "sync/bundle_writer.h"

#include "core/errors.h"
#include "core/whole_file.h"
#include "sync/bundle_format.h"
#include "sync/file_access_error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace peld {

namespace {

QString writeFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not write %1: %2").arg(path, reason);
}

} // namespace

BundleWriter::BundleWriter(const QString &path) : path_(path), file_(std::make_unique<WholeFileWriter>(path))
{
    if (!file_->open())
        throw FileAccessError(writeFailure(path, file_->failure()));
    write(bundle::magic().constData(), bundle::magic().size());
}

// After a successful close file_ is already null, so this does nothing.
BundleWriter::~BundleWriter() { abort(); }

QByteArray BundleWriter::u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    // For example, u32(9) gives the bytes 00 00 00 09, most significant first.
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray BundleWriter::u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

void BundleWriter::write(const char *data, qint64 size)
{
    if (!file_)
        throw FileAccessError(writeFailure(path_, QStringLiteral("the file is already closed")));
    // A zero-length write such as the data of "_end" touches nothing.
    if (size > 0 && !file_->write(data, size)) {
        const QString reason = file_->failure();
        // The reason is read first because it lives in the writer being dropped; any later write
        // then fails as closed.
        file_.reset();
        throw FileAccessError(writeFailure(path_, reason));
    }
}

void BundleWriter::header(const QString &name, quint64 length)
{
    const QByteArray utf8 = name.toUtf8();
    // Names are limited to 1 to maxNameBytes UTF-8 bytes, the same range the reader accepts.
    if (utf8.isEmpty() || quint32(utf8.size()) > bundle::maxNameBytes)
        throw BundleError(QStringLiteral("The entry name %1 cannot be written.").arg(name));
    // For "sync.json" the header is 4 + 9 + 8 = 21 bytes, followed by the data.
    QByteArray bytes = u32(quint32(utf8.size()));
    bytes += utf8;
    bytes += u64(length);
    write(bytes.constData(), bytes.size());
}

void BundleWriter::addBytes(const QString &name, const QByteArray &data)
{
    header(name, quint64(data.size()));
    write(data.constData(), data.size());
}

qint64 BundleWriter::addFile(const QString &name, const QString &filePath)
{
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(filePath, source.errorString()));
    // The length is fixed in the header before any data, so the bytes that follow must match it
    // exactly.
    const qint64 length = source.size();
    header(name, quint64(length));
    QByteArray piece(int(bundle::pieceBytes), Qt::Uninitialized);
    qint64 sum = 0;
    for (;;) {
        const qint64 got = source.read(piece.data(), piece.size());
        if (got < 0)
            throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(filePath, source.errorString()));
        if (got == 0)
            break;
        // A file that grew is stopped at once: its extra bytes would break the bundle.
        if (sum + got > length)
            break;
        write(piece.constData(), got);
        sum += got;
    }
    // A 3 MiB + 10 byte file is read as three full pieces and then 10 bytes. A file that shrank
    // ends early with sum below length, and one that grew leaves unread bytes, so atEnd is false.
    if (sum != length || !source.atEnd())
        throw BundleError(QFileInfo(filePath).fileName() + QStringLiteral(" changed while exporting."));
    return sum;
}

void BundleWriter::close()
{
    addBytes(bundle::endEntry(), {});
    // Reached only when the "_end" write succeeded, so file_ is still set here.
    if (!file_->commit()) {
        const QString reason = file_->failure();
        file_.reset();
        throw FileAccessError(writeFailure(path_, reason));
    }
    file_.reset();
}

void BundleWriter::abort()
{
    file_.reset(); // an unfinished file is given up
}

} // namespace peld
