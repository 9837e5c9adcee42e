#include "support/notification_server.h"

#include <QDBusConnectionInterface>
#include <QDBusError>

namespace peld::test {

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString connectionName = QStringLiteral("peld-test-notification-server");
} // namespace

NotificationServer::NotificationServer()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

NotificationServer::~NotificationServer()
{
    if (bus_.isConnected()) {
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus_.unregisterService(serviceName);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

bool NotificationServer::registerOnBus()
{
    if (!bus_.isConnected()) {
        error_ = QStringLiteral("no session bus: ") + bus_.lastError().message();
        return false;
    }
    if (!bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots)
        || !bus_.registerService(serviceName)) {
        error_ = QStringLiteral("could not take the name: ") + bus_.lastError().message();
        return false;
    }
    return true;
}

uint NotificationServer::Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
                                const QString &body, const QStringList &, const QVariantMap &hints, int)
{
    if (refusing) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Notifications are blocked"));
        return 0;
    }
    received.append({appName, summary, body, appIcon, hints.value(QStringLiteral("desktop-entry")).toString()});
    return ++lastId_;
}

QStringList NotificationServer::GetCapabilities() { return capabilities; }

QString NotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("PELD tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("peld-test-server");
}

void NotificationServer::CloseNotification(uint) {}

} // namespace peld::test
