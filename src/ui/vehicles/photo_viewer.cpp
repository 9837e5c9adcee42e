#include "ui/vehicles/photo_viewer.h"

#include "core/bound_task.h"
#include "frame/format/date_format.h"
#include "records/photo_service.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/announce.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/screen_stack.h"
#include "ui/kit/delete_and_land.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/photo_image.h"

#include <QGesture>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace peld {

namespace {

const QColor starAmber(0xFF, 0xC1, 0x07);
constexpr qreal zoomedIn = 2.5;
// How far a sideways drag of the unzoomed photo must go to page.
constexpr int swipeDistance = 80;

QToolButton *barButton(const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 36); }"
                                         "QToolButton:focus { background: rgba(255, 255, 255, 56); }"));
    return button;
}

// The same picture in every mode, so a disabled star keeps its amber.
QIcon steadyIcon(const QString &name, const QColor &colour)
{
    QIcon icon;
    const QPixmap pixmap = materialPixmap(name, colour, 24, 2.0);
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    icon.addPixmap(pixmap, QIcon::Active);
    return icon;
}

} // namespace

PhotoViewerScreen::PhotoViewerScreen(const ShellServices &services, QString vehicleId, int index, QWidget *parent)
    : QWidget(parent), services_(services), vehicleId_(std::move(vehicleId)), index_(std::max(0, index)),
      bar_(new QWidget), title_(new QLabel), star_(barButton(tr("Set as main photo"))),
      delete_(barButton(tr("Delete photo"))), body_(new QWidget), previous_(barButton(tr("Previous photo"))),
      next_(barButton(tr("Next photo")))
{
    setObjectName(QStringLiteral("photoViewer"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Photo viewer"));
    exposeAccessibleControl();
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *back = barButton(tr("Back"));
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(steadyIcon(QStringLiteral("arrow_back"), Qt::white));
    connect(back, &QToolButton::clicked, this, [this] { Navigator::leave(this); });
    title_->setObjectName(QStringLiteral("viewerTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    star_->setObjectName(QStringLiteral("setMainPhoto"));
    connect(star_, &QToolButton::clicked, this, &PhotoViewerScreen::setAsMain);
    delete_->setObjectName(QStringLiteral("deletePhoto"));
    delete_->setIcon(steadyIcon(QStringLiteral("delete"), Qt::white));
    connect(delete_, &QToolButton::clicked, this, &PhotoViewerScreen::deleteShown);

    auto *barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(Spacing::padding::toolBar);
    barLayout->setSpacing(Spacing::gap::compact);
    barLayout->addWidget(back);
    barLayout->addSpacing(Spacing::gap::normal);
    barLayout->addWidget(title_, 1);
    barLayout->addWidget(star_);
    barLayout->addWidget(delete_);

    previous_->setParent(body_);
    next_->setParent(body_);
    previous_->setObjectName(QStringLiteral("previousPhoto"));
    next_->setObjectName(QStringLiteral("nextPhoto"));
    previous_->setIcon(steadyIcon(QStringLiteral("chevron_left"), Qt::white));
    next_->setIcon(steadyIcon(QStringLiteral("chevron_right"), Qt::white));
    // A dark disc keeps the arrows visible over light photos.
    for (QToolButton *arrow : {previous_, next_})
        arrow->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; background: rgba(0, 0, 0, 110); }"
                                            "QToolButton:hover { background: rgba(40, 40, 40, 170); }"
                                            "QToolButton:disabled { background: transparent; }"));
    connect(previous_, &QToolButton::clicked, this, &PhotoViewerScreen::previous);
    connect(next_, &QToolButton::clicked, this, &PhotoViewerScreen::next);
    // Entered, the keyboard is on the photo, which takes the arrows and says which photo it
    // is; Tab still reaches the buttons.
    for (QToolButton *button : {back, star_, delete_, previous_, next_})
        neverFocusOnEntry(button);
    body_->installEventFilter(this);
    body_->setAttribute(Qt::WA_AcceptTouchEvents);
    body_->grabGesture(Qt::PinchGesture);

    auto *layout = new QVBoxLayout(this);
    packTight(layout);
    layout->addWidget(bar_);
    layout->addWidget(body_, 1);

    stream_ = services_.repository().watchPhotos(this, vehicleId_);
    connect(stream_, &WatchBase::updated, this, [this] {
        photos_ = stream_->value();
        state_ = photos_.empty() ? State::empty : State::photo;
        redraw();
    });
    connect(stream_, &WatchBase::failed, this, [this] {
        state_ = State::failed;
        redraw();
    });
    redraw();
    setFocus();
}

int PhotoViewerScreen::shownIndex() const
{
    if (photos_.empty())
        return -1;
    return std::min(index_, int(photos_.size()) - 1);
}

std::optional<VehiclePhoto> PhotoViewerScreen::shownPhoto() const
{
    if (state_ != State::photo || photos_.empty())
        return std::nullopt;
    return photos_[std::size_t(shownIndex())];
}

QString PhotoViewerScreen::title() const { return title_->text(); }

void PhotoViewerScreen::redraw()
{
    const std::optional<VehiclePhoto> shown = shownPhoto();
    bar_->setVisible(bool(shown));
    previous_->setVisible(shown && count() > 1);
    next_->setVisible(shown && count() > 1);
    if (!shown) {
        title_->clear();
        delete image_;
        image_ = nullptr;
        update();
        if (state_ == State::empty)
            closeWhenEmpty();
        return;
    }
    const int at = shownIndex();
    title_->setText(tr("%1 of %2").arg(at + 1).arg(count()));
    previous_->setEnabled(at > 0);
    next_->setEnabled(at + 1 < count());
    const std::optional<VehiclePhoto> main = pickMainPhoto(photos_);
    const bool isMain = main && main->id == shown->id;
    star_->setEnabled(!isMain);
    star_->setIcon(steadyIcon(isMain ? QStringLiteral("star") : QStringLiteral("star_border"),
                              isMain ? starAmber : QColor(Qt::white)));
    star_->setToolTip(isMain ? tr("Main photo") : tr("Set as main photo"));
    star_->setAccessibleName(star_->toolTip());
    if (!image_ || image_->photo().id != shown->id || image_->photo().fileName != shown->fileName) {
        delete image_;
        image_ = new PhotoImage(&services_.photoImages(), &services_.photoService(), *shown, PhotoImage::viewerWidth,
                                PhotoImage::Fit::contain, body_);
        image_->setObjectName(QStringLiteral("viewerImage"));
        image_->setAttribute(Qt::WA_TransparentForMouseEvents);
        image_->setGeometry(body_->rect());
        image_->show();
    }
    image_->setAccessibleName(spokenPhotoName(at + 1, count(), *shown, isMain));
    // The viewer itself takes the arrows; it is read out as the photo it shows.
    setAccessibleName(image_->accessibleName());
    placeArrows();
    update();
}

QString spokenPhotoName(int position, int count, const VehiclePhoto &photo, bool isMain)
{
    QString name = QObject::tr("Photo %1 of %2, added %3").arg(position).arg(count).arg(formatDate(photo.createdAt));
    if (isMain)
        name += QObject::tr(", main photo");
    return name;
}

void PhotoViewerScreen::closeWhenEmpty()
{
    // After the black frame is drawn; only while this is still the top screen and
    // another lies beneath it.
    QTimer::singleShot(0, this, [this] {
        ScreenStack *stack = ScreenStack::of(this);
        if (state_ == State::empty && isVisible() && stack && stack->top() == this && stack->depth() > 1)
            Navigator::leave(this);
    });
}

void PhotoViewerScreen::showIndex(int index)
{
    if (photos_.empty())
        return;
    const int clamped = std::clamp(index, 0, count() - 1);
    if (clamped == shownIndex())
        return;
    index_ = clamped;
    redraw();
    // The arrows change the photo without moving the keyboard: the new one is said.
    announceText(this, accessibleName());
}

void PhotoViewerScreen::setAsMain()
{
    const std::optional<VehiclePhoto> shown = shownPhoto();
    if (!shown)
        return;
    // The star is disabled on the main photo: the keyboard goes to the viewer, which takes
    // the arrows, before it is, rather than on to the next button along.
    if (star_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    bindResult(
        this, services_.repository().setMainPhoto(vehicleId_, shown->id),
        [this] { showNotice(this, tr("Set as main photo")); },
        [this](const std::exception &e) {
            showSaveFailed(this, e);
        });
}

void PhotoViewerScreen::deleteShown()
{
    const std::optional<VehiclePhoto> shown = shownPhoto();
    PhotoService *photos = &services_.photoService();
    if (!shown)
        return;
    const ShownRecords list{[this] {
                                QStringList ids;
                                for (const VehiclePhoto &photo : photos_)
                                    ids.append(photo.id);
                                return ids;
                            },
                            [this](QObject *context, std::function<void()> check) {
                                connect(stream_, &WatchBase::updated, context, check);
                            }};
    // The photo that takes its place is shown, with the keyboard on the viewer; after the
    // last one the viewer closes.
    deleteAndLand(this, tr("Delete this photo?"), shown->id, list,
                  {tr("Photo deleted."), [this](const QString &id) { landOn(id); }},
                  [photos, photo = *shown] { return toFuture(photos->deletePhoto(photo)); });
}

void PhotoViewerScreen::landOn(const QString &photoId)
{
    const auto found = std::find_if(photos_.begin(), photos_.end(),
                                    [&photoId](const VehiclePhoto &photo) { return photo.id == photoId; });
    if (found == photos_.end() || !isVisible())
        return;
    index_ = int(found - photos_.begin());
    redraw();
    if (hasFocus()) {
        announceText(this, accessibleName());
        return;
    }
    // Its focus says the photo.
    setFocus(Qt::OtherFocusReason);
}

void PhotoViewerScreen::zoomBy(qreal factor)
{
    if (image_)
        image_->setZoom(image_->zoom() * factor, image_->offset() * factor);
}

void PhotoViewerScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void PhotoViewerScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        previous();
        return;
    case Qt::Key_Right:
        next();
        return;
    case Qt::Key_Home:
        showIndex(0);
        return;
    case Qt::Key_End:
        showIndex(count() - 1);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1.25);
        return;
    case Qt::Key_Minus:
        zoomBy(0.8);
        return;
    case Qt::Key_0:
        if (image_)
            image_->setZoom(1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PhotoViewerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (image_)
        image_->setGeometry(body_->rect());
    placeArrows();
}

void PhotoViewerScreen::placeArrows()
{
    const int y = (body_->height() - previous_->height()) / 2;
    previous_->move(8, y);
    next_->move(body_->width() - next_->width() - 8, y);
    previous_->raise();
    next_->raise();
}

bool PhotoViewerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != body_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        if (image_)
            image_->setGeometry(body_->rect());
        placeArrows();
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        if (wheel->modifiers() & Qt::ControlModifier) {
            zoomBy(delta.y() > 0 ? 1.15 : 1 / 1.15);
        } else if (image_ && image_->zoom() > 1) {
            image_->setZoom(image_->zoom(), image_->offset() + QPointF(wheel->pixelDelta().isNull() ? delta / 4 : wheel->pixelDelta()));
        } else if (std::abs(delta.x()) > std::abs(delta.y()) && std::abs(delta.x()) >= 120) {
            delta.x() < 0 ? next() : previous();
        }
        return true;
    }
    case QEvent::NativeGesture: {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1 + gesture->value());
            return true;
        }
        break;
    }
    case QEvent::Gesture: {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            zoomBy(pinch->scaleFactor());
            gestures->accept(pinch);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (image_)
            image_->setZoom(image_->zoom() > 1 ? 1 : zoomedIn);
        return true;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && image_) {
            pressed_ = true;
            pressAt_ = mouse->position().toPoint();
            pressOffset_ = image_->offset();
            if (image_->zoom() > 1)
                body_->setCursor(Qt::ClosedHandCursor);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (pressed_ && image_ && image_->zoom() > 1)
            image_->setZoom(image_->zoom(), pressOffset_ + (mouse->position().toPoint() - pressAt_));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (pressed_ && image_ && image_->zoom() <= 1) {
            const int moved = mouse->position().toPoint().x() - pressAt_.x();
            if (moved <= -swipeDistance)
                next();
            else if (moved >= swipeDistance)
                previous();
        }
        pressed_ = false;
        body_->unsetCursor();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace peld
