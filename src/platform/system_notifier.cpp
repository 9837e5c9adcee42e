#include "platform/system_notifier.h"

#include "platform/freedesktop_notifier.h"
#include "platform/tray_notifier.h"

#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcNotifier, "peld.notifier")

SystemNotifier::SystemNotifier()
    : SystemNotifier(std::make_unique<FreedesktopNotifier>(), std::make_unique<TrayNotifier>())
{
}

SystemNotifier::SystemNotifier(std::unique_ptr<DesktopNotifier> preferred, std::unique_ptr<DesktopNotifier> fallback)
    : preferred_(std::move(preferred)), fallback_(std::move(fallback))
{
}

SystemNotifier::~SystemNotifier() = default;

QCoro::Task<void> SystemNotifier::setUp(const QString &appName)
{
    chosen_ = nullptr;
    QString preferredError;
    try {
        co_await preferred_->setUp(appName);
        chosen_ = preferred_.get();
        co_return;
    } catch (const std::exception &e) {
        preferredError = QString::fromUtf8(e.what());
        qCDebug(lcNotifier) << "Notification server not used:" << preferredError;
    }
    try {
        co_await fallback_->setUp(appName);
    } catch (const std::exception &e) {
        throw NotifierError(QStringLiteral("%1; %2").arg(preferredError, QString::fromUtf8(e.what())));
    }
    chosen_ = fallback_.get();
}

QCoro::Task<void> SystemNotifier::show(const QString &title, const QString &body)
{
    if (!chosen_)
        throw NotifierError(QStringLiteral("notifications were not set up"));
    co_await chosen_->show(title, body);
}

} // namespace peld
