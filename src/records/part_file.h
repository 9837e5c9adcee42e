#pragma once

#include <QFile>
#include <QString>

namespace peld {

// A file written under "<target>.part" and renamed to its target once it is whole, so that
// a target never holds half a file. While a PartFile lives its ".part" path is claimed in
// this process: removeLeftoverPartFiles, which clears what a stopped process left behind,
// never removes a file that is still being written. One thread uses one PartFile.
class PartFile {
public:
    explicit PartFile(const QString &target);
    // Removes the ".part" file unless it was committed.
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &target() const { return target_; }
    QString path() const { return file_.fileName(); }
    // Opens the ".part" file for writing, empty; whatever stood at its path before (a
    // file, a link, a named pipe) is removed first, so opening never waits.
    bool open();
    QFile &file() { return file_; }
    // Writes all of `bytes`; false with the system's reason in errorString() otherwise.
    bool write(const QByteArray &bytes);
    // Flushes the ".part" file to the disk, closes it and renames it to the target,
    // replacing a file there. False when any of it fails; the ".part" file is then gone.
    bool commit();
    // The system's reason for the last failure ("No space left on device"...).
    QString errorString() const { return error_; }

private:
    QString target_;
    QFile file_;
    QString error_;
    bool committed_ = false;
};

// Removes the ".part" files directly inside `folder` that no PartFile of this process
// claims (a copy, an extraction or a download stopped part-way); gives how many. Failures
// are ignored.
int removeLeftoverPartFiles(const QString &folder);

} // namespace peld
