#include "sync/bundle_reader.h"

#include "core/errors.h"
#include "sync/bundle_format.h"
#include "sync/file_access_error.h"

#include <QFile>
#include <QtEndian>

namespace peld {

namespace {

[[noreturn]] void incomplete() { throw BundleError(BundleReader::incompleteText()); }

QString missingText(const QString &name)
{
    return QStringLiteral("That sync file is missing \"%1\".").arg(name);
}

} // namespace

QString BundleReader::incompleteText()
{
    return QStringLiteral("That sync file is incomplete or damaged (perhaps the copy or download did not finish). "
                          "Export it again and retry.");
}

std::unique_ptr<BundleReader> BundleReader::open(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(path, file->errorString()));
    return read(std::move(file));
}

std::unique_ptr<BundleReader> BundleReader::read(std::unique_ptr<QIODevice> device)
{
    std::unique_ptr<BundleReader> reader(new BundleReader(std::move(device)));
    reader->index();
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

void BundleReader::index()
{
    const qint64 size = device_->size();
    if (size < bundle::magic().size() || device_->read(bundle::magic().size()) != bundle::magic())
        throw BundleError(QStringLiteral("That file is not a PELD sync file."));

    bool endSeen = false;
    qint64 position = bundle::magic().size();
    while (position < size) {
        // Every length is checked against what remains, so no sum can overflow.
        if (size - position < 4)
            incomplete();
        const quint32 nameLength = qFromBigEndian<quint32>(readAt(position, 4).constData());
        if (nameLength == 0 || nameLength > bundle::maxNameBytes)
            incomplete();
        if (size - position - 4 < qint64(nameLength) + 8)
            incomplete();
        const QByteArray header = readAt(position + 4, qint64(nameLength) + 8);
        const QString name = QString::fromUtf8(header.constData(), nameLength);
        const quint64 dataLength = qFromBigEndian<quint64>(header.constData() + nameLength);
        const qint64 start = position + 4 + qint64(nameLength) + 8;
        if (dataLength >> 63)
            incomplete();
        if (qint64(dataLength) > size - start)
            incomplete();
        entries_.insert(name, BundleEntry{start, qint64(dataLength)});
        if (name == bundle::endEntry())
            endSeen = true;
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

    QFile part(target + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileAccessError(QStringLiteral("Could not write %1: %2").arg(part.fileName(), part.errorString()));
    try {
        if (!device_->seek(entry.offset))
            incomplete();
        QByteArray piece;
        for (qint64 remaining = entry.length; remaining > 0;) {
            piece = device_->read(qMin(remaining, bundle::pieceBytes));
            if (piece.isEmpty())
                incomplete();
            if (part.write(piece) != piece.size())
                throw FileAccessError(QStringLiteral("Could not write %1: %2").arg(part.fileName(), part.errorString()));
            remaining -= piece.size();
        }
        if (!part.flush())
            throw FileAccessError(QStringLiteral("Could not write %1: %2").arg(part.fileName(), part.errorString()));
    } catch (...) {
        part.close();
        part.remove();
        throw;
    }
    part.close();
    // rename() does not replace: a file already at the target goes first.
    if (QFile::exists(target))
        QFile::remove(target);
    if (!part.rename(target)) {
        const QString reason = part.errorString();
        part.remove();
        throw FileAccessError(QStringLiteral("Could not write %1: %2").arg(target, reason));
    }
}

void BundleReader::close()
{
    if (device_)
        device_->close();
}

bool looksLikeBundle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    const bool matches = file.read(bundle::magic().size()) == bundle::magic();
    file.close();
    return matches;
}

} // namespace peld
