#pragma once

#include "core/errors.h"

namespace peld {

// A file that could not be opened, read or written, with the system's reason.
class FileAccessError : public UserError {
public:
    using UserError::UserError;
};

// A file of this device that could not be written ("No space left on device").
class FileWriteError : public FileAccessError {
public:
    FileWriteError(const QString &path, QString reason)
        : FileAccessError(QStringLiteral("Could not write %1: %2").arg(path, reason)), reason_(std::move(reason))
    {
    }
    // The system's reason alone.
    const QString &reason() const { return reason_; }

private:
    QString reason_;
};

// The safety copy of this device's records that a merge writes first could not be written.
class SafetyCopyFailed : public SyncError {
public:
    explicit SafetyCopyFailed(QString reason)
        : SyncError(QStringLiteral("PELD could not save a backup of this device's data before the merge: %1.")
                        .arg(reason)),
          reason_(std::move(reason))
    {
    }
    const QString &reason() const { return reason_; }

private:
    QString reason_;
};

} // namespace peld
