#pragma once

#include "core/errors.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace peld {

// A write refused by the integrity check; nothing was written. `message()` is the check's
// text, naming every failing field.
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// A stored row or a JSON object that cannot become a record (a NULL or a missing value
// where one is required, or a value of the wrong type). The message names the field.
class RecordFormatError : public std::runtime_error {
public:
    explicit RecordFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// The database was closed, or could not be opened, before a statement could run.
class DatabaseClosedError : public std::runtime_error {
public:
    explicit DatabaseClosedError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
};

// The file was written by a newer build (its stored schema version is above ours); it is
// not opened and not changed.
class NewerDatabaseError : public UserError {
public:
    explicit NewerDatabaseError(qint64 storedVersion)
        : UserError(QStringLiteral("This database was made by a newer version of PELD (schema version %1). "
                                   "Install that version to open it.")
                        .arg(storedVersion)),
          storedVersion_(storedVersion)
    {
    }
    qint64 storedVersion() const noexcept { return storedVersion_; }

private:
    qint64 storedVersion_;
};

// The file opens for reading only (no write permission): it is not used, so that no save
// fails later.
class ReadOnlyDatabaseError : public UserError {
public:
    explicit ReadOnlyDatabaseError(const QString &file)
        : UserError(QStringLiteral("The database file %1 can be read but not written. Give your user account "
                                   "permission to change it, then open PELD again.")
                        .arg(file))
    {
    }
};

// The file is there but this user account may not read it (another account's file, or
// one whose read permission was taken away): the engine would only say it is "unable to
// open database file".
class UnreadableDatabaseError : public UserError {
public:
    UnreadableDatabaseError(const QString &file, bool anotherAccounts)
        : UserError((anotherAccounts ? QStringLiteral("The database file %1 belongs to another user account, and yours "
                                                      "may not read it.")
                                     : QStringLiteral("The database file %1 cannot be read: its permissions do not "
                                                      "let your user account read it."))
                        .arg(file)
                    + whatToDo())
    {
    }
    static QString whatToDo()
    {
        return QStringLiteral(" Give your user account permission to read and change it, then open PELD again.");
    }
};

// The engine keeps its journal (and its "-wal" and "-shm" files) beside the records
// file, and must write it before it changes a record: one this user account may not
// change (another account's, or one whose permissions were taken away) stops every save,
// and the engine would only say it is "unable to open database file".
class UnusableJournalError : public UserError {
public:
    // `account`: the name of the account it belongs to, when another's and known.
    UnusableJournalError(const QString &file, bool anotherAccounts, const QString &account = {})
        : UserError((anotherAccounts ? QStringLiteral("The file %1 beside the database file, which keeps the changes "
                                                      "being saved, belongs to another user account%2, and yours may "
                                                      "not change it.")
                                           .arg(file, account.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(account))
                                     : QStringLiteral("The file %1 beside the database file, which keeps the changes "
                                                      "being saved, cannot be changed: its permissions do not let your "
                                                      "user account change it.")
                                           .arg(file))
                    + UnreadableDatabaseError::whatToDo())
    {
    }
};

// When `error` is the engine's failure to write the records file or its journal (a full
// disk, a file that may grow no further): the engine's own words for it.
std::optional<QString> engineWriteFailure(const std::exception &error);

} // namespace peld
