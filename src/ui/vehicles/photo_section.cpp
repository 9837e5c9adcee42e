#include "ui/vehicles/photo_section.h"

#include "core/bound_task.h"
#include "records/photo_service.h"
#include "ui/common/flow_layout.h"
#include "ui/common/icons.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/records/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/vehicles/detail_section.h"
#include "ui/vehicles/photo_picture.h"
#include "ui/vehicles/photo_viewer.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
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
      grid_(new QWidget), flow_(new FlowLayout(8, grid_))
{
    setObjectName(QStringLiteral("photoSection"));
    add_->setObjectName(QStringLiteral("addPhoto"));
    empty_->setObjectName(QStringLiteral("noPhotos"));
    empty_->setContentsMargins(0, 4, 0, 4);
    flow_->setContentsMargins(0, 4, 0, 4);
    QVBoxLayout *body = sectionFrame(this, tr("Photos"), add_);
    body->addWidget(empty_);
    body->addWidget(grid_);
    grid_->hide();
    connect(add_, &QPushButton::clicked, this, &PhotoSection::addPhotos);
}

void PhotoSection::addPhotos() { addPhotosFlow(this, services_, vehicleId_); }

void PhotoSection::openViewer(int index)
{
    if (index < 0 || index >= int(photos_.size()))
        return;
    Navigator::push(this, new PhotoViewerScreen(services_, vehicleId_, index));
}

QList<PhotoThumbnail *> PhotoSection::thumbnails() const
{
    QList<PhotoThumbnail *> list;
    for (int i = 0; i < flow_->count(); ++i)
        if (auto *thumbnail = qobject_cast<PhotoThumbnail *>(flow_->itemAt(i)->widget()))
            list << thumbnail;
    return list;
}

void PhotoSection::setPhotos(const std::vector<VehiclePhoto> &photos)
{
    photos_ = photos;
    const std::optional<VehiclePhoto> main = pickMainPhoto(photos_);
    QHash<QString, PhotoThumbnail *> old = std::move(shown_);
    shown_.clear();
    order_.clear();
    for (const VehiclePhoto &photo : photos_) {
        const QString key = keyOf(photo);
        PhotoThumbnail *thumbnail = old.take(key);
        if (thumbnail) {
            thumbnail->setMain(main && main->id == photo.id);
            shown_.insert(key, thumbnail);
        }
        order_.push_back(thumbnail);
    }
    qDeleteAll(old);
    empty_->setVisible(photos_.empty());
    grid_->setVisible(!photos_.empty());
    makeThumbnails();
}

QString PhotoSection::keyOf(const VehiclePhoto &photo) { return photo.id + QLatin1Char('/') + photo.fileName; }

void PhotoSection::makeThumbnails()
{
    // A few at a time, so that a vehicle with hundreds of photos never holds up
    // the interface: the rest follow in the next turns of the event loop.
    constexpr int perTurn = 8;
    const std::optional<VehiclePhoto> main = pickMainPhoto(photos_);
    int made = 0;
    bool more = false;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (order_[i])
            continue;
        if (made == perTurn) {
            more = true;
            break;
        }
        const VehiclePhoto &photo = photos_[i];
        auto *thumbnail = new PhotoThumbnail(services_, photo, grid_);
        connect(thumbnail, &QAbstractButton::clicked, this, [this, thumbnail] {
            openViewer(thumbnails().indexOf(thumbnail));
        });
        thumbnail->setMain(main && main->id == photo.id);
        order_[i] = thumbnail;
        shown_.insert(keyOf(photo), thumbnail);
        ++made;
    }
    // Thumbnails made in order only join the end of the grid; any other change lays the
    // grid out afresh.
    QList<PhotoThumbnail *> wanted;
    for (PhotoThumbnail *thumbnail : order_)
        if (thumbnail)
            wanted.append(thumbnail);
    int kept = 0;
    while (kept < flow_->count() && kept < wanted.size() && flow_->itemAt(kept)->widget() == wanted.at(kept))
        ++kept;
    if (kept < flow_->count()) {
        while (QLayoutItem *item = flow_->takeAt(0))
            delete item;
        kept = 0;
    }
    for (int i = kept; i < wanted.size(); ++i) {
        flow_->addWidget(wanted.at(i));
        wanted.at(i)->show();
    }
    flow_->invalidate();
    if (more && !moreQueued_) {
        moreQueued_ = true;
        // A timer rather than a zero wait, so that other work gets its turn in between.
        QTimer::singleShot(1, this, [this] {
            moreQueued_ = false;
            makeThumbnails();
        });
    }
}

} // namespace peld
