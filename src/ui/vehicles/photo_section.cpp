#include "ui/vehicles/photo_section.h"

#include "core/bound_task.h"
#include "records/photo_service.h"
#include "ui/common/text_blocks.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_list_model.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/detail_section.h"
#include "ui/vehicles/photo_grid_view.h"
#include "ui/vehicles/photo_viewer.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

QString photoImportNotice(const ImportResult &result)
{
    return importNotice(result, QObject::tr("photo"), QObject::tr("only JPG, PNG, WebP, GIF and BMP work"));
}

QCoro::Task<void> importDroppedFiles(QWidget *from, PhotoService &photos, const QString &vehicleId,
                                     const QStringList &paths)
{
    return importFiles(
        from,
        [photos = &photos, vehicleId, paths](std::shared_ptr<CopyProgress> progress) {
            return photos->addFromPaths(vehicleId, paths, std::move(progress));
        },
        photoImportNotice);
}

// --- section -----------------------------------------------------------------------

PhotoSection::PhotoSection(const ShellServices &services, QString vehicleId, QWidget *parent)
    : DetailSection(services, parent), vehicleId_(std::move(vehicleId)),
      add_(sectionButton(tr("Add photo"), QStringLiteral("add_a_photo"))),
      empty_(paragraph(tr("No photos yet. Drag images onto this window or use Add photo."), "secondary")),
      grid_(new QWidget)
{
    setObjectName(QStringLiteral("photoSection"));
    add_->setObjectName(QStringLiteral("addPhoto"));
    empty_->setObjectName(QStringLiteral("noPhotos"));
    setMargins(empty_, Spacing::none, Spacing::xs);
    auto *gridColumn = new QVBoxLayout(grid_);
    setMargins(gridColumn, Spacing::none, Spacing::xs);
    QVBoxLayout *body = sectionFrame(this, tr("Photos"), add_);
    body->addWidget(empty_);
    body->addWidget(grid_);
    grid_->hide();
    connect(add_, &QPushButton::clicked, this, &PhotoSection::addPhotos);

    // A screen reader hears which photo is the main one.
    model_ = new RecordListModel<Thumb>(
        [this](const Thumb &thumb) {
            return spokenPhotoName(positions_.value(thumb.id) + 1, int(photos().size()), thumb.photo,
                                   main_ && main_->id == thumb.id);
        },
        this);
    view_ = new PhotoGridView(model_, &services_.photoImages(), &services_.photoService(),
                              [this](int row) { return model_->at(row).photo; },
                              [this](int row) { return isMain(row); });
    view_->setAccessibleName(tr("Photos"));
    gridColumn->addWidget(view_);
    connect(view_, &PhotoGridView::opened, this, &PhotoSection::openViewer);
    watch_ = services_.repository().watchPhotos(this, vehicleId_);
    connect(watch_, &WatchBase::updated, this, &PhotoSection::showDelivery);
}

const std::vector<VehiclePhoto> &PhotoSection::photos() const
{
    static const std::vector<VehiclePhoto> none;
    return watch_ && watch_->hasValue() ? watch_->value() : none;
}

void PhotoSection::addPhotos()
{
    addAndLand(pickLocalFiles(this, services_.platform().filePicker(), QStringLiteral("photos"), tr("Add photos"),
                              {tr("Images (%1)").arg(namePatterns(PhotoService::photoExtensions())),
                               tr("All files (*)")}),
               view_, [this](const QStringList &paths) {
                   return importDroppedFiles(this, services_.photoService(), vehicleId_, paths);
               });
}

void PhotoSection::openViewer(int index)
{
    if (index < 0 || index >= model_->rowCount())
        return;
    Navigator::push(this, new PhotoViewerScreen(services_, vehicleId_, index));
}

bool PhotoSection::isMain(int row) const { return main_ && main_->id == model_->at(row).id; }

void PhotoSection::showDelivery()
{
    std::vector<Thumb> thumbs;
    thumbs.reserve(photos().size());
    for (const VehiclePhoto &photo : photos())
        thumbs.push_back({photo.id, photo});
    const bool none = thumbs.empty();
    empty_->setVisible(none);
    grid_->setVisible(!none);
    // Which photo is the main one, and each one's place, follow from the whole list.
    main_ = pickMainPhoto(photos());
    positions_.clear();
    for (const VehiclePhoto &photo : photos())
        positions_.insert(photo.id, int(positions_.size()));
    model_->deliver(std::move(thumbs));
    // The star may have moved to a photo whose file stayed the same.
    view_->viewport()->update();
    Q_EMIT photosChanged();
}

} // namespace peld
