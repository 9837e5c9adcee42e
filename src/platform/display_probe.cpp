#include "platform/display_probe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#endif

namespace peld {

namespace {

#if defined(Q_OS_LINUX)

// The platforms Qt tries, in its order, without Qt's -platform option.
QList<QByteArray> platformsToTry()
{
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.trimmed().isEmpty()) {
        QList<QByteArray> names;
        for (const QByteArray &entry : named.split(';')) {
            const qsizetype options = entry.indexOf(':');
            const QByteArray name = (options < 0 ? entry : entry.left(options)).trimmed();
            if (!name.isEmpty())
                names.append(name);
        }
        return names;
    }
    // Qt's own default, and its one exception: a Wayland session other than GNOME's.
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toLower() + qgetenv("XDG_SESSION_DESKTOP").toLower();
    if (session == "wayland" && !desktop.contains("gnome"))
        return {QByteArrayLiteral("wayland")};
    return {QByteArrayLiteral("xcb")};
}

// What keeps the X server DISPLAY names from being reached, or nothing when it answers.
std::optional<QString> xProblem()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no X11 display is set (DISPLAY)");
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return std::nullopt;
    return QStringLiteral("the X11 display \"%1\" (DISPLAY) does not answer").arg(display);
}

// What keeps the Wayland compositor from being reached, or nothing when it answers.
// Where the client connects is as the Wayland library finds it: WAYLAND_SOCKET, or the
// socket WAYLAND_DISPLAY names (wayland-0 without it), in XDG_RUNTIME_DIR unless a path.
std::optional<QString> waylandProblem()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return std::nullopt;
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    QString path = name;
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QStringLiteral("the Wayland display \"%1\" (WAYLAND_DISPLAY) cannot be found without XDG_RUNTIME_DIR")
                .arg(name);
        path = QDir(runtime).filePath(name);
    }
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool answered = false;
    if (native.size() < qsizetype(sizeof address.sun_path)) {
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            answered = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            ::close(fd);
        }
    }
    if (answered)
        return std::nullopt;
    return QStringLiteral("the Wayland display \"%1\" (WAYLAND_DISPLAY) does not answer").arg(name);
}

#endif

} // namespace

std::optional<QString> unreachableDisplay()
{
#if defined(Q_OS_LINUX)
    QStringList problems;
    for (const QByteArray &platform : platformsToTry()) {
        std::optional<QString> problem;
        if (platform == "xcb")
            problem = xProblem();
        else if (platform.startsWith("wayland"))
            problem = waylandProblem();
        if (!problem)
            return std::nullopt;
        if (!problems.contains(*problem))
            problems.append(*problem);
    }
    if (problems.isEmpty())
        return std::nullopt;
    return QStringLiteral("PELD needs a desktop display to show its window, and %1. "
                          "To run it without one, set QT_QPA_PLATFORM=offscreen.")
        .arg(problems.join(QStringLiteral("; ")));
#else
    return std::nullopt;
#endif
}

} // namespace peld
