#pragma once

#include "ui/vehicles/photo_picture.h"

#include <QWidget>

namespace peld {

// A widget showing one stored photo (see PhotoPicture): the detail screen's header, the
// viewer, the list's avatars.
//
//     auto *header = new PhotoImage(&services.photoImages(), &services.photoService(), photo,
//                                   PhotoImage::headerWidth, PhotoImage::Fit::cover);
class PhotoImage : public QWidget {
    Q_OBJECT

public:
    static constexpr int avatarWidth = PhotoPicture::avatarWidth;
    static constexpr int headerWidth = PhotoPicture::headerWidth;
    static constexpr int viewerWidth = PhotoPicture::viewerWidth;
    using Fit = PhotoPicture::Fit;
    using State = PhotoPicture::State;

    PhotoImage(PhotoImageCache *cache, const PhotoService *photos, const VehiclePhoto &photo, int decodeWidth,
               Fit fit, QWidget *parent = nullptr);

    PhotoPicture *picture() const { return picture_; }
    State state() const { return picture_->state(); }
    const VehiclePhoto &photo() const { return picture_->photo(); }
    int decodeWidth() const { return picture_->decodeWidth(); }
    void setCornerRadius(qreal radius) { picture_->setCornerRadius(radius); }
    void setZoom(qreal zoom, QPointF offset = {}) { picture_->setZoom(zoom, offset); }
    qreal zoom() const { return picture_->zoom(); }
    QPointF offset() const { return picture_->offset(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PhotoPicture *picture_;
};

} // namespace peld
