#pragma once

#include "store/vehicle_photo.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace peld {

struct SalePackPhotos {
    std::optional<QByteArray> hero;
    QList<QByteArray> gallery;
};

// The pictures of a sale pack from the vehicle's photos (oldest first): the main photo
// shrunk to the hero width, then the others in order shrunk to the gallery width until
// the gallery is full. Shrinking runs off the calling thread; a photo that cannot be
// shrunk (or whose file is unsafe) is left out and does not count. No main photo: none.
QCoro::Task<SalePackPhotos> shrinkSalePackPhotos(std::vector<VehiclePhoto> photos,
                                                 std::function<std::optional<QString>(const VehiclePhoto &)> fileFor);

} // namespace peld
