#include "ui/vehicles/photo_image.h"

#include "core/background.h"
#include "records/photo_service.h"
#include "ui/common/icons.h"
#include "ui/vehicles/photo_image_cache.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace peld {

namespace {

// Pictures up to this many pixels are drawn to the box's size on the spot; bigger ones
// in the background, painted roughly until then.
constexpr qsizetype quickScalePixels = 400 * 400;

const QColor brokenGrey(0x9E, 0x9E, 0x9E);

} // namespace

PhotoImage::PhotoImage(PhotoImageCache *cache, const PhotoService *photos, const VehiclePhoto &photo,
                       int decodeWidth, Fit fit, QWidget *parent)
    : QWidget(parent), cache_(cache), photo_(photo), decodeWidth_(decodeWidth), fit_(fit)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    const std::optional<QString> file = photos ? photos->fileFor(photo) : std::nullopt;
    if (!file) {
        state_ = State::broken;
        return;
    }
    if (cache_) {
        cache_->request(*file, decodeWidth, this, [this](const QImage &image) { take(image); });
        return;
    }
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        take(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(runInBackground([path = *file, decodeWidth] { return PhotoImageCache::decode(path, decodeWidth); }));
}

PhotoImage::~PhotoImage()
{
    if (cache_)
        cache_->cancel(this);
}

void PhotoImage::take(const QImage &image)
{
    picture_ = image;
    drawn_ = QPixmap();
    state_ = image.isNull() ? State::broken : State::shown;
    update();
    Q_EMIT stateChanged(state_);
}

void PhotoImage::setCornerRadius(qreal radius)
{
    radius_ = radius;
    update();
}

void PhotoImage::setFill(const QColor &fill)
{
    fill_ = fill;
    update();
}

QRectF PhotoImage::fittedRect() const
{
    if (picture_.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF source = picture_.deviceIndependentSize();
    const qreal across = width() / source.width();
    const qreal down = height() / source.height();
    const qreal scale = fit_ == Fit::cover ? std::max(across, down) : std::min(across, down);
    const QSizeF shown = source * scale;
    return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

QPointF PhotoImage::clampedOffset(qreal zoom, QPointF offset) const
{
    const QSizeF shown = fittedRect().size() * zoom;
    // How far the picture may move before an edge of it comes inside the box.
    const qreal roomX = std::max<qreal>(0, (shown.width() - width()) / 2);
    const qreal roomY = std::max<qreal>(0, (shown.height() - height()) / 2);
    return {std::clamp(offset.x(), -roomX, roomX), std::clamp(offset.y(), -roomY, roomY)};
}

void PhotoImage::setZoom(qreal zoom, QPointF offset)
{
    zoom_ = std::clamp<qreal>(zoom, 1, 8);
    offset_ = clampedOffset(zoom_, offset);
    update();
}

QRectF PhotoImage::pictureRect() const
{
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return {};
    const QSizeF shown = fitted.size() * zoom_;
    return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2) + offset_, shown};
}

void PhotoImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    drawn_ = QPixmap();
    offset_ = clampedOffset(zoom_, offset_);
}

void PhotoImage::scaleInBackground(QSize wanted)
{
    if (scaling_ == wanted)
        return;
    scaling_ = wanted;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wanted] {
        watcher->deleteLater();
        if (scaling_ != wanted)
            return; // a newer size is under way
        scaling_ = QSize();
        drawn_ = QPixmap::fromImage(watcher->result());
        drawn_.setDevicePixelRatio(devicePixelRatioF());
        update();
    });
    watcher->setFuture(runInBackground([source = picture_, wanted] {
        return source.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
}

void PhotoImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.setClipPath(clip);
    }
    if (fill_.isValid())
        painter.fillRect(rect(), fill_);
    if (state_ == State::broken) {
        const int side = std::clamp(std::min(width(), height()) / 2, 16, 48);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           materialPixmap(QStringLiteral("broken_image"), brokenGrey, side, devicePixelRatioF()));
        return;
    }
    if (state_ != State::shown)
        return;
    const QRectF target = pictureRect();
    const qreal ratio = devicePixelRatioF();
    if (zoom_ > 1) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture_);
        return;
    }
    const QSize wanted = (target.size() * ratio).toSize();
    if (drawn_.size() != wanted) {
        if (picture_.width() * qsizetype(picture_.height()) > quickScalePixels && !wanted.isEmpty()) {
            // Rough now, smooth once the background is through (unless the box changed again).
            painter.drawImage(target, picture_);
            scaleInBackground(wanted);
            return;
        }
        drawn_ = QPixmap::fromImage(picture_.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        drawn_.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(target.topLeft(), drawn_);
}

} // namespace peld
