#pragma once

#include "store/vehicle_photo.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace peld {

class PhotoImage;
class PhotoImageCache;
class PhotoService;

// The picture at the top of the vehicle page: the vehicle's main photo under a shade, or
// the icon of its type when it has none. Named "Main photo" or "Vehicle type" for a
// screen reader.
class VehicleHeader final : public QWidget {
public:
    static constexpr int fixedHeight = 220;

    // Shows `main` (none: `icon`), decoded through `cache` from `photos`.
    VehicleHeader(PhotoImageCache *cache, const PhotoService *photos, const std::optional<VehiclePhoto> &main,
                  QString icon, QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    // Shows `main` in place of the photo shown; the same file as shown leaves it as it is.
    void showPhoto(const std::optional<VehiclePhoto> &main);
    // Whether a decoded photo is shown (else the type's icon or a broken picture).
    bool showsPhoto() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Takes `photo` over in place of the one before; null for the icon.
    void setPhoto(PhotoImage *photo);
    PhotoImage *makePhoto(const std::optional<VehiclePhoto> &main) const;

    PhotoImageCache *cache_;
    const PhotoService *photos_;
    QPointer<PhotoImage> photo_;
    QWidget *shade_ = nullptr;
    QString icon_;
};

} // namespace peld
