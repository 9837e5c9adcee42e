#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>

namespace peld {

// Notifications through the desktop's notification server (org.freedesktop.Notifications
// on the session bus). The set-up asks the server who it is, so it fails when none
// answers, and whether it reads markup in bodies, where "&", "<" and ">" are then sent
// escaped; every notification reports the server's real answer. Notifications name the
// application's desktop entry (QGuiApplication::desktopFileName at the set-up) and its
// icon, which the icon theme holds under the same name.
class FreedesktopNotifier final : public DesktopNotifier {
public:
    static constexpr int callTimeoutMs = 10000;

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<void> setUp(const QString &appName) override;
    QCoro::Task<void> show(const QString &title, const QString &body) override;

private:
    QDBusConnection bus_;
    QString appName_;
    QString desktopEntry_;
    // The server reads markup in bodies: record text in them is escaped.
    bool bodyMarkup_ = true;
};

} // namespace peld
