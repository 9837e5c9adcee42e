#include "core/whole_file.h"

#include "core/disk_sync.h"

#include <QFile>

#include <cerrno>
#include <system_error>

namespace peld {

namespace {

constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

// A short write, for one, sets no text of Qt's.
QString failureOf(const QFileDevice &file, int errorNumber)
{
    static const QString unknown = QFile().errorString();
    const QString text = file.errorString();
    if (file.error() != QFileDevice::NoError && !text.isEmpty() && text != unknown)
        return text;
    if (errorNumber != 0)
        return systemReason(errorNumber);
    return text.isEmpty() ? unknown : text;
}

std::optional<QString> writeEveryByte(QFileDevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        errno = 0;
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return failureOf(file, errno);
        data += written;
        size -= written;
    }
    return std::nullopt;
}

namespace {

// Some file systems say that the disk is full only once the bytes are sent to it.
std::optional<QString> syncToDisk(QFileDevice &file)
{
    errno = 0;
    if (!syncFileToDisk(file))
        return systemReason(errno);
    return std::nullopt;
}

} // namespace

std::optional<QString> flushToDisk(QFileDevice &file)
{
    errno = 0;
    if (!file.flush()) {
        // A flush cut short keeps the rest in the buffer and names no reason; the next
        // try fails at once and does.
        errno = 0;
        if (!file.flush())
            return failureOf(file, errno);
    }
    return syncToDisk(file);
}

QString systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::error_code(errorNumber, std::generic_category()).message());
}

WholeFileWriter::WholeFileWriter(const QString &path, FileAccess access) : path_(path), access_(access), file_(path) {}

WholeFileWriter::~WholeFileWriter() { cancel(); }

bool WholeFileWriter::open()
{
    errno = 0;
    // Unbuffered, so that each write reaches the file at once and a full disk shows there.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failure_ = failureOf(file_, errno);
        return false;
    }
    // The temporary file takes the place of the file, so its mode becomes the file's (Qt
    // gives it the mode of the file it replaces, or the usual one of a new file).
    errno = 0;
    if (access_ == FileAccess::ownerOnly && !file_.setPermissions(ownerReadWrite)) {
        failure_ = failureOf(file_, errno);
        cancel();
        return false;
    }
    return true;
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (!file_.isOpen()) {
        failure_ = QStringLiteral("the file is not open");
        return false;
    }
    if (const std::optional<QString> failed = writeEveryByte(file_, data, size)) {
        failure_ = *failed;
        cancel();
        return false;
    }
    return true;
}

bool WholeFileWriter::commit()
{
    if (!file_.isOpen()) {
        failure_ = QStringLiteral("the file is not open");
        return false;
    }
    if (const std::optional<QString> failed = syncToDisk(file_)) {
        failure_ = *failed;
        cancel();
        return false;
    }
    errno = 0;
    if (!file_.commit()) {
        failure_ = failureOf(file_, errno);
        return false;
    }
    return true;
}

void WholeFileWriter::cancel()
{
    if (!file_.isOpen())
        return;
    file_.cancelWriting();
    file_.commit(); // removes the temporary file
}

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes, FileAccess access)
{
    WholeFileWriter file(path, access);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return file.failure();
    return std::nullopt;
}

std::optional<QString> copyFileContents(const QString &from, const QString &to)
{
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        return failureOf(source, errno);
    QFile target(to);
    errno = 0;
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, ownerReadWrite))
        return failureOf(target, errno);
    // A file that was already there keeps its mode through open().
    errno = 0;
    if (!target.setPermissions(ownerReadWrite))
        return failureOf(target, errno);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 got = source.read(piece.data(), piece.size());
        if (got < 0)
            return failureOf(source, errno);
        if (got == 0)
            break;
        if (const std::optional<QString> failed = writeEveryByte(target, piece.constData(), got))
            return failed;
    }
    if (const std::optional<QString> failed = syncToDisk(target))
        return failed;
    target.close();
    if (target.error() != QFileDevice::NoError)
        return failureOf(target, 0);
    return std::nullopt;
}

} // namespace peld
