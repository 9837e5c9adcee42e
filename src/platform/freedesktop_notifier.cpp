#include "platform/freedesktop_notifier.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QVariantMap>

namespace peld {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage notificationsCall(const QString &method)
{
    return QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, method);
}

QString describe(const QDBusError &error)
{
    return error.message().isEmpty() ? error.name() : error.message();
}

// A body for a server that reads markup in it: "&", "<" and ">" as entities, so that the
// record text in it (vehicle names) shows as typed.
QString markupSafe(const QString &body)
{
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

QCoro::Task<void> FreedesktopNotifier::setUp(const QString &appName)
{
    if (!bus_.isConnected())
        throw NotifierError(QStringLiteral("no session bus: %1").arg(describe(bus_.lastError())));
    QDBusPendingCall call = bus_.asyncCall(notificationsCall(QStringLiteral("GetServerInformation")), callTimeoutMs);
    co_await call;
    if (call.isError())
        throw NotifierError(QStringLiteral("no notification server answers: %1").arg(describe(call.error())));
    // Markup in bodies is the server's choice; one that does not say is taken to read it,
    // so that a name is never read as markup.
    QDBusPendingCall capabilities = bus_.asyncCall(notificationsCall(QStringLiteral("GetCapabilities")), callTimeoutMs);
    co_await capabilities;
    const QDBusMessage answer = capabilities.reply();
    bodyMarkup_ = capabilities.isError() || answer.arguments().isEmpty()
                  || answer.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
    appName_ = appName;
    desktopEntry_ = QGuiApplication::desktopFileName();
}

QCoro::Task<void> FreedesktopNotifier::show(const QString &title, const QString &body)
{
    if (!bus_.isConnected())
        throw NotifierError(QStringLiteral("no session bus"));
    QDBusMessage message = notificationsCall(QStringLiteral("Notify"));
    // Application name, no notification to replace, the application's icon (named as in
    // the icon theme), summary, body, no actions, the desktop entry, the server's own
    // display time.
    QVariantMap hints;
    if (!desktopEntry_.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
    message << appName_ << 0u << desktopEntry_ << title << (bodyMarkup_ ? markupSafe(body) : body) << QStringList()
            << hints << -1;
    QDBusPendingCall reply = bus_.asyncCall(message, callTimeoutMs);
    co_await reply;
    if (reply.isError())
        throw NotifierError(describe(reply.error()));
}

} // namespace peld
