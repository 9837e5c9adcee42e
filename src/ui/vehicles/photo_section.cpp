#include "ui/vehicles/photo_section.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "platform/file_picker.h"
#include "records/photo_service.h"
#include "ui/common/flow_layout.h"
#include "ui/common/icons.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/records/navigator.h"
#include "ui/records/notice_host.h"
#include "ui/vehicles/detail_section.h"
#include "ui/vehicles/photo_drop_zone.h"
#include "ui/vehicles/photo_image.h"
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

// What lies over a thumbnail's picture: the main photo's star and the focus ring.
class ThumbnailDecor final : public QWidget {
public:
    explicit ThumbnailDecor(PhotoThumbnail *thumbnail) : QWidget(thumbnail), thumbnail_(thumbnail)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (thumbnail_->isMain()) {
            const QPoint at(width() - starInset - starSize, starInset);
            const qreal ratio = devicePixelRatioF();
            // A soft dark edge keeps the star visible on light photos.
            painter.drawPixmap(at + QPoint(0, 1), materialPixmap(QStringLiteral("star"), QColor(0, 0, 0, 110),
                                                                  starSize, ratio));
            painter.drawPixmap(at, materialPixmap(QStringLiteral("star"), starAmber, starSize, ratio));
        }
        if (thumbnail_->hasFocus()) {
            QPen ring(Theme::current().primary, 3);
            painter.setPen(ring);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        }
    }

private:
    PhotoThumbnail *thumbnail_;
};

} // namespace

QString photoImportNotice(const ImportResult &result)
{
    if (result.added == 0 && result.skipped == 0)
        return {};
    QString text = result.added < 1 ? QObject::tr("No photos added")
                                    : QObject::tr("Added %1 photo%2")
                                          .arg(result.added)
                                          .arg(result.added == 1 ? QString() : QStringLiteral("s"));
    if (result.skipped > 0)
        text += QObject::tr(" (%1 skipped - only JPG, PNG, WebP, GIF and BMP work)").arg(result.skipped);
    return text;
}

void importDroppedFiles(QWidget *from, PhotoService &photos, const QString &vehicleId, const QStringList &paths)
{
    bindResult(from, photos.addFromPaths(vehicleId, paths), [from](const ImportResult &result) {
        if (const QString text = photoImportNotice(result); !text.isEmpty())
            queueNotice(from, text);
    });
}

void addPhotosFlow(QWidget *from, const ShellServices &services, const QString &vehicleId)
{
    PhotoService *photos = services.photoService;
    if (!services.filePicker || !photos)
        return;
    QStringList patterns;
    for (const QString &extension : PhotoService::photoExtensions())
        patterns << QLatin1Char('*') + extension;
    FilePickRequest request;
    request.title = QObject::tr("Add photos");
    request.nameFilters = {QObject::tr("Images (%1)").arg(patterns.join(QLatin1Char(' '))),
                           QObject::tr("All files (*)")};
    request.multiple = true;
    bindResult(
        from, services.filePicker->pickFiles(from->window(), request),
        [from, photos, vehicleId](const QStringList &picked) {
            const QStringList paths = localFilePaths(picked);
            if (!paths.isEmpty())
                importDroppedFiles(from, *photos, vehicleId, paths);
        },
        [from](const std::exception &e) {
            queueNotice(from, QObject::tr("Could not open picker: %1").arg(errorText(e)));
        });
}

// --- thumbnail ---------------------------------------------------------------------

PhotoThumbnail::PhotoThumbnail(const ShellServices &services, const VehiclePhoto &photo, QWidget *parent)
    : QAbstractButton(parent),
      image_(new PhotoImage(services.photoImages, services.photoService, photo, PhotoImage::thumbnailWidth,
                            PhotoImage::Fit::cover, this)),
      star_(new ThumbnailDecor(this))
{
    setObjectName(QStringLiteral("photoThumbnail"));
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    image_->setCornerRadius(8);
    followTheme(image_, [this] { image_->setFill(Theme::current().surfaceContainerHighest); });
    setAccessibleName(tr("Photo"));
    setToolTip(tr("Open photo"));
}

void PhotoThumbnail::setMain(bool main)
{
    main_ = main;
    setAccessibleName(main ? tr("Main photo") : tr("Photo"));
    star_->update();
}

void PhotoThumbnail::paintEvent(QPaintEvent *)
{
    // The picture and the decor are children.
}

void PhotoThumbnail::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    image_->setGeometry(rect());
    star_->setGeometry(rect());
    star_->raise();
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
    // Take the thumbnails out in their old order; the ones still needed go back in the new.
    while (QLayoutItem *item = flow_->takeAt(0))
        delete item;
    QHash<QString, PhotoThumbnail *> kept;
    for (int i = 0; i < int(photos_.size()); ++i) {
        const VehiclePhoto &photo = photos_[std::size_t(i)];
        const QString key = photo.id + QLatin1Char('/') + photo.fileName;
        PhotoThumbnail *thumbnail = shown_.take(key);
        if (!thumbnail) {
            thumbnail = new PhotoThumbnail(services_, photo, grid_);
            connect(thumbnail, &QAbstractButton::clicked, this, [this, thumbnail] {
                openViewer(thumbnails().indexOf(thumbnail));
            });
        }
        thumbnail->setMain(main && main->id == photo.id);
        flow_->addWidget(thumbnail);
        kept.insert(key, thumbnail);
    }
    qDeleteAll(shown_);
    shown_ = std::move(kept);
    empty_->setVisible(photos_.empty());
    grid_->setVisible(!photos_.empty());
    flow_->invalidate();
}

} // namespace peld
