#include "ui/vehicles/photo_picture.h"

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

PhotoPicture::PhotoPicture(PhotoImageCache *cache, const PhotoService *photos, const VehiclePhoto &photo,
                           int decodeWidth, Fit fit, QObject *parent)
    : QObject(parent), cache_(cache), photo_(photo), decodeWidth_(decodeWidth), fit_(fit)
{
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

PhotoPicture::~PhotoPicture()
{
    if (cache_)
        cache_->cancel(this);
}

void PhotoPicture::take(const QImage &image)
{
    picture_ = image;
    drawn_ = QPixmap();
    state_ = image.isNull() ? State::broken : State::shown;
    Q_EMIT changed();
    Q_EMIT stateChanged(state_);
}

void PhotoPicture::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    Q_EMIT changed();
}

void PhotoPicture::setFill(const QColor &fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    Q_EMIT changed();
}

void PhotoPicture::setBox(QSize box)
{
    if (box == box_)
        return;
    box_ = box;
    drawn_ = QPixmap();
    offset_ = clampedOffset(zoom_, offset_);
    Q_EMIT changed();
}

QRectF PhotoPicture::fittedRect() const
{
    const int width = box_.width(), height = box_.height();
    if (picture_.isNull() || width <= 0 || height <= 0)
        return {};
    const QSizeF source = picture_.deviceIndependentSize();
    const qreal across = width / source.width();
    const qreal down = height / source.height();
    const qreal scale = fit_ == Fit::cover ? std::max(across, down) : std::min(across, down);
    const QSizeF shown = source * scale;
    return {QPointF((width - shown.width()) / 2, (height - shown.height()) / 2), shown};
}

QPointF PhotoPicture::clampedOffset(qreal zoom, QPointF offset) const
{
    const QSizeF shown = fittedRect().size() * zoom;
    // How far the picture may move before an edge of it comes inside the box.
    const qreal roomX = std::max<qreal>(0, (shown.width() - box_.width()) / 2);
    const qreal roomY = std::max<qreal>(0, (shown.height() - box_.height()) / 2);
    return {std::clamp(offset.x(), -roomX, roomX), std::clamp(offset.y(), -roomY, roomY)};
}

void PhotoPicture::setZoom(qreal zoom, QPointF offset)
{
    zoom_ = std::clamp<qreal>(zoom, 1, 8);
    offset_ = clampedOffset(zoom_, offset);
    Q_EMIT changed();
}

QRectF PhotoPicture::pictureRect() const
{
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return {};
    const QSizeF shown = fitted.size() * zoom_;
    return {QPointF((box_.width() - shown.width()) / 2, (box_.height() - shown.height()) / 2) + offset_, shown};
}

void PhotoPicture::scaleInBackground(QSize wanted, qreal devicePixelRatio)
{
    if (scaling_ == wanted)
        return;
    scaling_ = wanted;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wanted, devicePixelRatio] {
        watcher->deleteLater();
        if (scaling_ != wanted)
            return; // a newer size is under way
        scaling_ = QSize();
        drawn_ = QPixmap::fromImage(watcher->result());
        drawn_.setDevicePixelRatio(devicePixelRatio);
        Q_EMIT changed();
    });
    watcher->setFuture(runInBackground([source = picture_, wanted] {
        return source.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
}

void PhotoPicture::paint(QPainter &painter, qreal devicePixelRatio)
{
    const QRect rect(QPoint(0, 0), box_);
    painter.save();
    paintInside(painter, rect, devicePixelRatio);
    painter.restore();
}

void PhotoPicture::paintInside(QPainter &painter, const QRect &rect, qreal devicePixelRatio)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect), radius_, radius_);
        painter.setClipPath(clip);
    }
    if (fill_.isValid())
        painter.fillRect(rect, fill_);
    if (state_ == State::broken) {
        const int side = std::clamp(std::min(rect.width(), rect.height()) / 2, 16, 48);
        painter.drawPixmap((rect.width() - side) / 2, (rect.height() - side) / 2,
                           materialPixmap(QStringLiteral("broken_image"), brokenGrey, side, devicePixelRatio));
        return;
    }
    if (state_ != State::shown)
        return;
    const QRectF target = pictureRect();
    const qreal ratio = devicePixelRatio;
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
            scaleInBackground(wanted, ratio);
            return;
        }
        drawn_ = QPixmap::fromImage(picture_.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        drawn_.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(target.topLeft(), drawn_);
}

} // namespace peld
