#pragma once

#include <QString>

#include <stdexcept>

namespace peld {

// Failure of work the owner started. `message()` is one sentence meant for the owner.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

class SyncError : public UserError {
public:
    using UserError::UserError;
};

class BundleError : public UserError {
public:
    using UserError::UserError;
};

class CloudError : public UserError {
public:
    using UserError::UserError;
};

// The owner's sentence of any exception: ours carry one; anything else gives its what().
QString errorText(const std::exception &e);

} // namespace peld
