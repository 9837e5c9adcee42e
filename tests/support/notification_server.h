#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace peld::test {

// A small desktop notification server of our own: it owns org.freedesktop.Notifications
// on its own connection to the session bus, keeps what it was sent and, while `refusing`
// is set, answers every Notify with an error.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        QString appName;
        QString summary;
        QString body;
        QString appIcon;
        // The "desktop-entry" hint.
        QString desktopEntry;
    };

    NotificationServer();
    ~NotificationServer() override;

    // Takes the name on the session bus; false (with `error()`) when it cannot.
    bool registerOnBus();
    QString error() const { return error_; }

    bool refusing = false;
    // What GetCapabilities answers ("body-markup" when the server reads markup in bodies).
    QStringList capabilities{QStringLiteral("body")};
    QList<Received> received;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    void CloseNotification(uint id);

private:
    QDBusConnection bus_;
    QString error_;
    uint lastId_ = 0;
};

} // namespace peld::test
