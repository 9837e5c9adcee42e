#include "ui/vehicles/photo_image.h"

#include <QPainter>

namespace peld {

PhotoImage::PhotoImage(PhotoImageCache *cache, const PhotoService *photos, const VehiclePhoto &photo, int decodeWidth,
                       Fit fit, QWidget *parent)
    : QWidget(parent), picture_(new PhotoPicture(cache, photos, photo, decodeWidth, fit, this))
{
    connect(picture_, &PhotoPicture::changed, this, qOverload<>(&QWidget::update));
}

void PhotoImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    picture_->setBox(size());
}

void PhotoImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    picture_->paint(painter, devicePixelRatioF());
}

} // namespace peld
