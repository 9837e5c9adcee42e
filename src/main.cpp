#include "core/app_version.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

namespace {

// Qt aborts with a terse message when it cannot reach a display; say it plainly first.
bool displayAvailable()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fputs("PELD needs a desktop display to show its window, and none was found. "
                   "To run it without one, set QT_QPA_PLATFORM=offscreen.\n",
                   stderr);
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELD"));
    QApplication::setOrganizationName(QStringLiteral("PELD"));
    QApplication::setApplicationVersion(peld::appVersion());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("PELD"));
    auto *label = new QLabel(QStringLiteral("PELD %1").arg(peld::appVersion()));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
