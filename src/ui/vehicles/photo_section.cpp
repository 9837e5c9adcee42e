#include "ui/vehicles/photo_section.h"

#include "core/bound_task.h"
#include "records/photo_service.h"
#include "ui/common/flow_layout.h"
#include "ui/common/icons.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/row_widgets.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/vehicles/detail_section.h"
#include "ui/vehicles/photo_picture.h"
#include "ui/vehicles/photo_viewer.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

namespace {

const QColor starAmber(0xFF, 0xC1, 0x07);
constexpr int starSize = 22;
constexpr int starInset = 4;

} // namespace

QString photoImportNotice(const ImportResult &result)
{
    return importNotice(result, QObject::tr("photo"), QObject::tr("only JPG, PNG, WebP, GIF and BMP work"));
}

void importDroppedFiles(QWidget *from, PhotoService &photos, const QString &vehicleId, const QStringList &paths)
{
    bindResult(from, photos.addFromPaths(vehicleId, paths), [from](const ImportResult &result) {
        if (const QString text = photoImportNotice(result); !text.isEmpty())
            showNotice(from, text);
    });
}

void addPhotosFlow(QWidget *from, const ShellServices &services, const QString &vehicleId)
{
    PhotoService *photos = services.photoService;
    if (!services.filePicker || !photos)
        return;
    pickLocalFiles(from, *services.filePicker, QStringLiteral("photos"), QObject::tr("Add photos"),
                   {QObject::tr("Images (%1)").arg(namePatterns(PhotoService::photoExtensions())),
                    QObject::tr("All files (*)")},
                   [from, photos, vehicleId](const QStringList &paths) {
                       importDroppedFiles(from, *photos, vehicleId, paths);
                   });
}

// --- thumbnail ---------------------------------------------------------------------

PhotoThumbnail::PhotoThumbnail(const ShellServices &services, const VehiclePhoto &photo, QWidget *parent)
    : QAbstractButton(parent),
      image_(new PhotoPicture(services.photoImages, services.photoService, photo, PhotoPicture::thumbnailWidth,
                              PhotoPicture::Fit::cover, this))
{
    setObjectName(QStringLiteral("photoThumbnail"));
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    image_->setCornerRadius(8);
    image_->setBox(size());
    connect(image_, &PhotoPicture::changed, this, qOverload<>(&QWidget::update));
    setAccessibleName(tr("Photo"));
    setToolTip(tr("Open photo"));
}

void PhotoThumbnail::setMain(bool main)
{
    if (main == main_)
        return;
    main_ = main;
    setAccessibleName(main ? tr("Main photo") : tr("Photo"));
    update();
}

void PhotoThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // The fill follows the theme at each paint.
    image_->setFill(Theme::current().surfaceContainerHighest);
    image_->paint(painter, ratio);
    painter.setRenderHint(QPainter::Antialiasing);
    if (main_) {
        const QPoint at(width() - starInset - starSize, starInset);
        // A soft dark edge keeps the star visible on light photos.
        painter.drawPixmap(at + QPoint(0, 1), materialPixmap(QStringLiteral("star"), QColor(0, 0, 0, 110), starSize, ratio));
        painter.drawPixmap(at, materialPixmap(QStringLiteral("star"), starAmber, starSize, ratio));
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::current().primary, 3));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
}

// --- section -----------------------------------------------------------------------

PhotoSection::PhotoSection(const ShellServices &services, QString vehicleId, QWidget *parent)
    : QWidget(parent), services_(services), vehicleId_(std::move(vehicleId)),
      add_(sectionButton(tr("Add photo"), QStringLiteral("add_a_photo"))),
      empty_(paragraph(tr("No photos yet. Drag images onto this window or use Add photo."), "secondary")),
      grid_(new QWidget), flow_(new FlowLayout(Spacing::gap::normal, grid_))
{
    setObjectName(QStringLiteral("photoSection"));
    add_->setObjectName(QStringLiteral("addPhoto"));
    empty_->setObjectName(QStringLiteral("noPhotos"));
    setMargins(empty_, Spacing::none, Spacing::xs);
    setMargins(flow_, Spacing::none, Spacing::xs);
    QVBoxLayout *body = sectionFrame(this, tr("Photos"), add_);
    body->addWidget(empty_);
    body->addWidget(grid_);
    grid_->hide();
    connect(add_, &QPushButton::clicked, this, &PhotoSection::addPhotos);

    model_ = new RecordListModel<Thumb>([](const Thumb &thumb) { return thumb.photo.fileName; }, this);
    thumbnails_ = new RowWidgets(model_, [this](int row) { return makeThumbnail(row); }, flow_, this);
    watch_ = services_.repository().watchPhotos(this, vehicleId_);
    connect(watch_, &WatchBase::updated, this, &PhotoSection::showDelivery);
}

const std::vector<VehiclePhoto> &PhotoSection::photos() const
{
    static const std::vector<VehiclePhoto> none;
    return watch_ && watch_->hasValue() ? watch_->value() : none;
}

void PhotoSection::addPhotos() { addPhotosFlow(this, services_, vehicleId_); }

void PhotoSection::openViewer(int index)
{
    if (index < 0 || index >= model_->rowCount())
        return;
    Navigator::push(this, new PhotoViewerScreen(services_, vehicleId_, index));
}

QList<PhotoThumbnail *> PhotoSection::thumbnails() const
{
    QList<PhotoThumbnail *> list;
    for (int row = 0; row < thumbnails_->count(); ++row)
        if (auto *thumbnail = static_cast<PhotoThumbnail *>(thumbnails_->widget(row)))
            list << thumbnail;
    return list;
}

PhotoThumbnail *PhotoSection::makeThumbnail(int row)
{
    const VehiclePhoto &photo = model_->at(row).photo;
    auto *thumbnail = new PhotoThumbnail(services_, photo, grid_);
    connect(thumbnail, &QAbstractButton::clicked, this, [this, thumbnail] {
        openViewer(thumbnails_->rowOf(thumbnail));
    });
    thumbnail->setMain(main_ && main_->id == photo.id);
    return thumbnail;
}

void PhotoSection::showDelivery()
{
    std::vector<Thumb> thumbs;
    thumbs.reserve(photos().size());
    for (const VehiclePhoto &photo : photos())
        thumbs.push_back({photo.id, photo});
    // The grid shows before the thumbnails go in, so that a first delivery of many makes
    // them from the next turn, as for a list on screen.
    const bool none = thumbs.empty();
    empty_->setVisible(none);
    grid_->setVisible(!none);
    // Which photo is the main one follows from the whole list.
    main_ = pickMainPhoto(photos());
    model_->deliver(thumbs);
    for (int row = 0; row < thumbnails_->count(); ++row)
        if (auto *thumbnail = static_cast<PhotoThumbnail *>(thumbnails_->widget(row)))
            thumbnail->setMain(main_ && main_->id == model_->at(row).id);
    Q_EMIT photosChanged();
}

} // namespace peld
