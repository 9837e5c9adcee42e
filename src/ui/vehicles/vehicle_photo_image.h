#pragma once

#include "store/vehicle_photo.h"

#include <QPixmap>
#include <QSize>

namespace peld {

class PhotoService;

// A stored photo decoded at most `width` pixels wide (never at its full size); a null
// picture when the file is missing or damaged.
QPixmap loadPhoto(const PhotoService &photos, const VehiclePhoto &photo, int width);
// The middle of `picture` scaled to cover `size` exactly.
QPixmap coverCrop(const QPixmap &picture, QSize size);

} // namespace peld
