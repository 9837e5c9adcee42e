#include "ui/vehicles/vehicle_photo_image.h"

#include "records/photo_service.h"

#include <QImageReader>

namespace peld {

QPixmap loadPhoto(const PhotoService &photos, const VehiclePhoto &photo, int width)
{
    const std::optional<QString> file = photos.fileFor(photo);
    if (!file)
        return {};
    QImageReader reader(*file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > width)
        reader.setScaledSize(QSize(width, qMax(1, int(qint64(full.height()) * width / full.width()))));
    return QPixmap::fromImage(reader.read());
}

QPixmap coverCrop(const QPixmap &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                       size.height());
}

} // namespace peld
