#pragma once

#include "store/vehicle_photo.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>

class QPainter;

namespace peld {

class PhotoImageCache;
class PhotoService;

// The picture of one stored photo for whoever paints it (a PhotoImage, a thumbnail):
// decoded in the background at the width its place needs (never at its full size) and
// painted to cover its box or to fit inside it. A missing or damaged file paints a grey
// broken-picture icon in the middle instead.
class PhotoPicture final : public QObject {
    Q_OBJECT

public:
    // The decode widths of the places that show photos: three times the shown size for
    // the 44-wide avatar and the 110-wide thumbnail.
    static constexpr int avatarWidth = 132;
    static constexpr int thumbnailWidth = 330;
    static constexpr int headerWidth = 1200;
    static constexpr int viewerWidth = 2000;

    enum class Fit { cover, contain };
    enum class State { loading, shown, broken };

    // `cache` may be null (then nothing is kept between pictures); without `photos` the
    // picture counts as missing.
    PhotoPicture(PhotoImageCache *cache, const PhotoService *photos, const VehiclePhoto &photo, int decodeWidth,
                 Fit fit, QObject *parent = nullptr);
    ~PhotoPicture() override;

    State state() const { return state_; }
    const VehiclePhoto &photo() const { return photo_; }
    int decodeWidth() const { return decodeWidth_; }
    // The decoded picture (null until shown).
    const QImage &picture() const { return picture_; }

    // Rounded corners (half the side of a square box makes a circle).
    void setCornerRadius(qreal radius);
    // Filled under the picture and while it loads; none by default.
    void setFill(const QColor &fill);
    // The box the picture is painted into.
    void setBox(QSize box);
    // Magnification over the fitted picture (1 = fitted) and how far it is moved, in
    // pixels; kept inside the box so no empty edge shows.
    void setZoom(qreal zoom, QPointF offset = {});
    qreal zoom() const { return zoom_; }
    QPointF offset() const { return offset_; }
    // Where the picture lies in the box at the current zoom.
    QRectF pictureRect() const;

    void paint(QPainter &painter, qreal devicePixelRatio);

Q_SIGNALS:
    // Something to paint again.
    void changed();
    void stateChanged(peld::PhotoPicture::State state);

private:
    void take(const QImage &image);
    QRectF fittedRect() const;
    QPointF clampedOffset(qreal zoom, QPointF offset) const;
    void scaleInBackground(QSize wanted, qreal devicePixelRatio);
    void paintInside(QPainter &painter, const QRect &rect, qreal devicePixelRatio);

    QPointer<PhotoImageCache> cache_;
    VehiclePhoto photo_;
    int decodeWidth_;
    Fit fit_;
    State state_ = State::loading;
    QImage picture_;
    QSize box_;
    // The picture drawn once at the box's size, for plain fitted painting.
    QPixmap drawn_;
    QSize scaling_; // the size being drawn in the background
    qreal radius_ = 0;
    QColor fill_;
    qreal zoom_ = 1;
    QPointF offset_;
};

} // namespace peld
