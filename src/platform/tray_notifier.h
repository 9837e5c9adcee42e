#pragma once

#include "platform/desktop_notifier.h"

#include <memory>

class QSystemTrayIcon;

namespace peld {

// Notifications as balloon messages of an icon in the system tray, for desktops without
// a notification server. The tray cannot say whether a message was seen, so a message
// counts as shown once the icon is in the tray.
class TrayNotifier final : public DesktopNotifier {
public:
    TrayNotifier();
    ~TrayNotifier() override;

    QCoro::Task<void> setUp(const QString &appName) override;
    QCoro::Task<void> show(const QString &title, const QString &body) override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace peld
