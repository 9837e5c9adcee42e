#include "frame/lock/new_password.h"

#include <QCoreApplication>

namespace peld::NewPassword {

Problem check(const QString &password, const QString &confirmation)
{
    if (password.size() < minimumLength)
        return Problem::tooShort;
    if (password != confirmation)
        return Problem::mismatch;
    return Problem::none;
}

QString sentence(Problem problem)
{
    switch (problem) {
    case Problem::none:
        return {};
    case Problem::tooShort:
        return QCoreApplication::translate("NewPassword", "Use at least 8 characters.");
    case Problem::mismatch:
        return QCoreApplication::translate("NewPassword", "Passwords do not match.");
    }
    return {};
}

} // namespace peld::NewPassword
