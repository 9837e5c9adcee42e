#pragma once

#include "store/vehicle.h"
#include "store/vehicle_photo.h"

#include <QWidget>

#include <optional>

namespace peld {

class PhotoImage;
class PhotoImageCache;
class PhotoService;

// The circle that stands for a vehicle: its main photo clipped round, or the icon of
// its type on teal.
class VehicleAvatar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 44;

    VehicleAvatar(const Vehicle &vehicle, PhotoImageCache *cache, const PhotoService *photos,
                  const std::optional<VehiclePhoto> &mainPhoto, QWidget *parent = nullptr);

    // Whether the main photo is shown (decoded); a missing file shows a broken picture.
    bool showsPhoto() const;
    PhotoImage *photo() const { return photo_; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    PhotoImage *photo_ = nullptr;
};

} // namespace peld
