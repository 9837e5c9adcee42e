#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace peld {

// Why the desktop could not take a notification (or cannot show any), in one line.
class NotifierError : public std::runtime_error {
public:
    explicit NotifierError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Desktop notifications shown at once: no scheduling, nothing left behind on the system.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Prepares to show notifications under the application's name; throws NotifierError
    // when this desktop cannot show any.
    virtual QCoro::Task<void> setUp(const QString &appName) = 0;
    // Shows one notification; finishes once the desktop has taken it and throws
    // NotifierError when it did not.
    virtual QCoro::Task<void> show(const QString &title, const QString &body) = 0;
};

} // namespace peld
