#pragma once

#include "store/vehicle_photo.h"

#include "ui/kit/page_list_view.h"

#include <functional>
#include <memory>
#include <vector>

namespace peld {

class PhotoImageCache;
class PhotoPicture;
class PhotoService;

// The photos of one vehicle inside a scrolling page: 110-square thumbnails with rounded
// corners in wrapping rows, 8 apart, a star on the main one. The view is as tall as its
// rows and the page scrolls it, so only the thumbnails in view are drawn; a list of many
// thousand photos is a box 640 high with a scroll bar of its own. A thumbnail's picture is
// made the first time it is drawn (decoded in the background at three times its size, over
// the shared cache) and kept until its file changes; pictures far out of view are let go
// and come back from the cache.
//
// Keys: the arrows, Home and End move between photos (the page follows), Tab and Shift+Tab
// leave the grid, Enter and Space open the current photo. A click opens the photo under it.
//
//     auto *grid = new PhotoGridView(model, &services.photoImages(), &services.photoService(),
//                                    [model](int row) { return model->at(row).photo; },
//                                    [this](int row) { return isMain(row); });
class PhotoGridView final : public PageListView {
    Q_OBJECT

public:
    static constexpr int side = 110;
    static constexpr int gap = 8;

    using PhotoAt = std::function<VehiclePhoto(int row)>;
    using IsMain = std::function<bool(int row)>;

    PhotoGridView(QAbstractItemModel *model, PhotoImageCache *cache, const PhotoService *photos, PhotoAt photoAt,
                  IsMain isMain, QWidget *parent = nullptr);
    ~PhotoGridView() override;

    // The thumbnail's picture, made now when it is not yet.
    PhotoPicture *picture(int row) const;
    // The thumbnail's picture when it is held (drawn and not let go), else null.
    PhotoPicture *heldPicture(int row) const { return pictures_.at(std::size_t(row)).get(); }
    // How many pictures were made so far.
    int picturesMade() const { return made_; }
    // How many are held now.
    int picturesHeld() const;
    bool isMain(int row) const { return isMain_(row); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void updateGeometries() override;

private:
    class Delegate;

    // Whether the list is a box that scrolls itself.
    bool isBox() const;
    void takeHeight();
    void forget(int first, int last);
    // Lets go of the pictures far from the rows drawn last.
    void letGoFarPictures();

    PhotoImageCache *cache_;
    const PhotoService *photos_;
    PhotoAt photoAt_;
    IsMain isMain_;
    mutable std::vector<std::unique_ptr<PhotoPicture>> pictures_;
    mutable int made_ = 0;
    // The rows the last paint drew.
    mutable int firstDrawn_ = -1;
    mutable int lastDrawn_ = -1;
};

} // namespace peld
