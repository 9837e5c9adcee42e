#include "ui/app/desktop_identity.h"

#include "build_config.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void initApplicationIconResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(application_icon);
        return true;
    }();
    Q_UNUSED(done);
}

namespace peld {

QString applicationId() { return QString::fromLatin1(build::appId); }

QList<int> applicationIconSizes()
{
    // The window system is handed every size (X11 keeps them all in a window property),
    // so the largest stays at what a task switcher shows.
    return {16, 24, 32, 48, 64, 128, 256};
}

QIcon applicationIcon()
{
    initApplicationIconResource();
    QSvgRenderer renderer(QStringLiteral(":/application/peld.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int size : applicationIconSizes()) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void presentOnDesktop()
{
    QGuiApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(applicationIcon());
}

} // namespace peld
