#include "platform/tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace peld {

TrayNotifier::TrayNotifier() = default;
TrayNotifier::~TrayNotifier() = default;

QCoro::Task<void> TrayNotifier::setUp(const QString &appName)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !QSystemTrayIcon::isSystemTrayAvailable())
        throw NotifierError(QStringLiteral("there is no system tray"));
    icon_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    icon_->setToolTip(appName);
    icon_->show();
    co_return;
}

QCoro::Task<void> TrayNotifier::show(const QString &title, const QString &body)
{
    if (!icon_ || !icon_->isVisible())
        throw NotifierError(QStringLiteral("the tray icon is not shown"));
    icon_->showMessage(title, body, QSystemTrayIcon::Information);
    co_return;
}

} // namespace peld
