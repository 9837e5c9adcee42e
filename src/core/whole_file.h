#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace peld {

// The operating system's words for an error number, such as "No space left on device".
QString systemReason(int errorNumber);

// Writes every byte to `file`, going on after a short write so that the call that fails
// names the system's reason (Qt gives none for a short write); that reason when it could not.
std::optional<QString> writeEveryByte(QFileDevice &file, const char *data, qint64 size);
inline std::optional<QString> writeEveryByte(QFileDevice &file, const QByteArray &bytes)
{
    return writeEveryByte(file, bytes.constData(), bytes.size());
}
// Sends what `file` holds, in its own buffer and in the system's, to the disk; the
// system's reason when it could not.
std::optional<QString> flushToDisk(QFileDevice &file);
// Why the last step of `file` failed: Qt's text where it has one, else the system's words
// for `errorNumber` (what the failing call left in errno).
QString failureOf(const QFileDevice &file, int errorNumber);

// Who may read a file PELD writes: its owner alone (what holds record data: safety copies,
// the sync file, anything on its way to one of them), or whoever the folder's usual rules
// let (an export the owner saves to hand on).
enum class FileAccess { ownerOnly, usual };

// Writes a file whole or not at all: the bytes go to a temporary file beside it, which
// takes the file's place only once every byte has reached the disk. A failure keeps the
// system's own reason. (Qt's save file, written through its buffer, reports a commit
// whose last bytes never reached a full disk as a success, and its reason after a failed
// write or commit is often "Unknown error".)
class WholeFileWriter {
public:
    // With FileAccess::ownerOnly the file is its owner's alone, also when it replaces one
    // that others could read.
    explicit WholeFileWriter(const QString &path, FileAccess access = FileAccess::ownerOnly);
    // An unfinished file is given up: the file at `path` stays as it was.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Each step gives false when it failed; failure() then says why. After a failed
    // step the file is given up.
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Every byte to the disk, then the file in place of the old one.
    bool commit();
    void cancel();

    const QString &path() const { return path_; }
    // The system's reason for the step that failed.
    const QString &failure() const { return failure_; }

private:
    bool fail(int errorNumber);

    QString path_;
    FileAccess access_;
    QSaveFile file_;
    QString failure_;
};

// Writes `bytes` as the whole content of `path`; the system's reason when it could not
// (the file at `path` then stays as it was).
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes,
                                      FileAccess access = FileAccess::ownerOnly);

// Copies the content of `from` over `to`, which is then its owner's alone whatever `from`
// allowed, every byte on the disk before it gives nothing; the system's reason when it
// could not (a partial `to` may then remain).
std::optional<QString> copyFileContents(const QString &from, const QString &to);

} // namespace peld
