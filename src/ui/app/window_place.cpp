#include "ui/app/window_place.h"

#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace peld {

namespace {

// What QWidget::saveGeometry writes first: its mark, a version, then the frame rectangle.
constexpr quint32 geometryMark = 0x1D9D0CB;

// The part of a window that must lie on a screen: enough to grab and move it.
constexpr int reachableWidth = 100;
constexpr int reachableHeight = 50;

} // namespace

WindowPlace::WindowPlace(QWidget *window, SettingsStore *settings) : QObject(window), window_(window), settings_(settings)
{
    saveSoon_.setSingleShot(true);
    saveSoon_.setInterval(saveDelayMs);
    connect(&saveSoon_, &QTimer::timeout, this, &WindowPlace::save);
    window_->installEventFilter(this);
}

std::optional<QRect> WindowPlace::savedFrame(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 mark = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    stream >> mark >> major >> minor >> frame;
    if (stream.status() != QDataStream::Ok || mark != geometryMark || major < 1 || !frame.isValid())
        return std::nullopt;
    return frame;
}

bool WindowPlace::onAScreen(const QRect &frame)
{
    const int wantWidth = qMin(frame.width(), reachableWidth);
    const int wantHeight = qMin(frame.height(), reachableHeight);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = frame & screen->availableGeometry();
        if (shared.width() >= wantWidth && shared.height() >= wantHeight)
            return true;
    }
    return false;
}

QRect WindowPlace::fittedInner(const QRect &frame, const QRect &inner, const QRect &available, QSize minimum,
                               bool centre)
{
    const QMargins border(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                          frame.bottom() - inner.bottom());
    const QSize room = available.size().shrunkBy(border);
    const QSize size = inner.size().boundedTo(room).expandedTo(minimum);
    QRect outer(frame.topLeft(), size.grownBy(border));
    if (centre) {
        outer.moveCenter(available.center());
    } else {
        outer.moveLeft(std::min(outer.left(), available.right() + 1 - outer.width()));
        outer.moveTop(std::min(outer.top(), available.bottom() + 1 - outer.height()));
    }
    // The title bar stays on the screen when nothing else can.
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return outer.marginsRemoved(border);
}

void WindowPlace::fitOnceFramed()
{
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    // Not framed yet (or never: no window manager); maximised and full screen fit already.
    if (frame == inner || window_->isMaximized() || window_->isFullScreen())
        return;
    fitPending_ = false;
    if (inner.size() != placedSize_)
        return;
    const QScreen *screen = window_->screen();
    if (!screen)
        return;
    const QRect fitted =
        fittedInner(frame, inner, screen->availableGeometry(), window_->minimumSize(), centre_);
    if (fitted.size() != inner.size())
        window_->resize(fitted.size());
    if (fitted.topLeft() != inner.topLeft())
        window_->move(window_->pos() + (fitted.topLeft() - inner.topLeft()));
}

void WindowPlace::restore()
{
    fitPending_ = true;
    centre_ = false;
    if (settings_) {
        const std::optional<QByteArray> kept = preferenceKeys().windowGeometry.stored(*settings_);
        const std::optional<QRect> frame = kept ? savedFrame(*kept) : std::nullopt;
        if (frame && onAScreen(*frame) && window_->restoreGeometry(*kept)) {
            placedSize_ = window_->size();
            return;
        }
    }
    takeDefault();
    placedSize_ = window_->size();
}

void WindowPlace::takeDefault()
{
    centre_ = true;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), defaultSize);
    const QSize size = defaultSize.boundedTo(available.size());
    window_->setWindowState(window_->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window_->resize(size);
    QRect place(QPoint(0, 0), size);
    place.moveCenter(available.center());
    window_->move(place.topLeft());
}

void WindowPlace::save()
{
    saveSoon_.stop();
    if (!settings_ || !window_->isVisible() || window_->isMinimized())
        return;
    const QByteArray geometry = window_->saveGeometry();
    const PreferenceField<QByteArray> &field = preferenceKeys().windowGeometry;
    if (field.stored(*settings_) != geometry)
        field.save(*settings_, geometry);
}

bool WindowPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (window_->isVisible()) {
                if (fitPending_)
                    fitOnceFramed();
                saveSoon_.start();
            }
            break;
        case QEvent::Close:
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace peld
