#include "ui/vehicles/vehicle_avatar.h"

#include "frame/format/vehicle_icon.h"
#include "ui/common/icons.h"
#include "ui/common/vehicle_names.h"
#include "ui/vehicles/photo_image.h"

#include <QPainter>
#include <QPainterPath>

namespace peld {

namespace {

const QColor avatarTeal(0x00, 0x96, 0x88);

} // namespace

VehicleAvatar::VehicleAvatar(const Vehicle &vehicle, PhotoImageCache *cache, const PhotoService *photos,
                             const std::optional<VehiclePhoto> &mainPhoto, QWidget *parent)
    : QWidget(parent), icon_(vehicleIconName(vehicleIcon(vehicle.vehicleType, vehicle.engineType)))
{
    setFixedSize(diameter, diameter);
    if (mainPhoto) {
        photo_ = new PhotoImage(cache, photos, *mainPhoto, PhotoImage::avatarWidth, PhotoImage::Fit::cover, this);
        photo_->setGeometry(0, 0, diameter, diameter);
        photo_->setCornerRadius(diameter / 2.0);
        photo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setAccessibleName(tr("Picture of %1").arg(vehicleTitle(vehicle)));
}

bool VehicleAvatar::showsPhoto() const { return photo_ && photo_->state() == PhotoImage::State::shown; }

void VehicleAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, diameter, diameter));
    painter.fillPath(circle, avatarTeal);
    if (photo_)
        return; // the photo (or its broken picture) lies on top
    const int size = 24;
    painter.drawPixmap((diameter - size) / 2, (diameter - size) / 2,
                       materialPixmap(icon_, Qt::white, size, devicePixelRatioF()));
}

} // namespace peld
