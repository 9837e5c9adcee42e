#pragma once

#include <QString>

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

} // namespace peld
