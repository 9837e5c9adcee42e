#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

namespace peld {

// The side view of a made-up vehicle that the sample mode uses as its photo: a vehicle of
// `kind` ("motorcycle", "truck", "van", "motorhome", "campervan", "tractor"; anything
// else draws a car) in body colour `argb` on a road under a pale sky, 640 x 400 pixels.
QImage drawSampleVehicle(const QString &kind, quint32 argb);

// `drawSampleVehicle` encoded as PNG, drawn off the interface thread.
QFuture<QByteArray> renderSampleVehicle(const QString &kind, quint32 argb);

} // namespace peld
