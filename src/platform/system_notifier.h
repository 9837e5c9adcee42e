#pragma once

#include "platform/desktop_notifier.h"

#include <memory>

namespace peld {

// The desktop's own notifications: the notification server where one answers on the
// session bus, otherwise balloon messages from the system tray. The set-up fails only
// when neither is there.
class SystemNotifier final : public DesktopNotifier {
public:
    SystemNotifier();
    // With other candidates, tried in this order (tests).
    SystemNotifier(std::unique_ptr<DesktopNotifier> preferred, std::unique_ptr<DesktopNotifier> fallback);
    ~SystemNotifier() override;

    QCoro::Task<void> setUp(const QString &appName) override;
    QCoro::Task<void> show(const QString &title, const QString &body) override;

private:
    std::unique_ptr<DesktopNotifier> preferred_;
    std::unique_ptr<DesktopNotifier> fallback_;
    DesktopNotifier *chosen_ = nullptr;
};

} // namespace peld
