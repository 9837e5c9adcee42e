#pragma once

#include <QString>

#include <memory>

namespace peld {

class WholeFileWriter;

// Writes a sync bundle: the magic, then one entry after another (a 4-byte big-endian name
// length, the UTF-8 name, an 8-byte big-endian data length, the data), closed by the empty
// entry "_end". The file only replaces whatever stood at its path once `close` succeeds;
// after a failure or `abort` an older file there is left as it was. Blocking: run it off
// the interface thread.
class BundleWriter {
public:
    // Starts the bundle at `path`; fails with a FileAccessError (as does every later step
    // that cannot write, with the system's reason).
    explicit BundleWriter(const QString &path);
    ~BundleWriter();
    BundleWriter(const BundleWriter &) = delete;
    BundleWriter &operator=(const BundleWriter &) = delete;

    void addBytes(const QString &name, const QByteArray &data);
    // The file's bytes, streamed in pieces; gives their number. A file whose length
    // changes while it is read fails with a BundleError "<name> changed while exporting.".
    qint64 addFile(const QString &name, const QString &filePath);
    // Writes "_end" and puts the file in place.
    void close();
    // Drops the unfinished file; never fails.
    void abort();

    // The big-endian forms of the header numbers.
    static QByteArray u32(quint32 value);
    static QByteArray u64(quint64 value);

private:
    void header(const QString &name, quint64 length);
    void write(const char *data, qint64 size);

    QString path_;
    std::unique_ptr<WholeFileWriter> file_;
};

} // namespace peld
