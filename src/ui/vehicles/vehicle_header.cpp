#include "ui/vehicles/vehicle_header.h"

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/vehicles/photo_image.h"

#include <QLinearGradient>
#include <QPainter>

namespace peld {

namespace {

// The shade over the header's photo: black at 26 % at the top, clear in the middle and
// black at 54 % at the bottom.
class HeaderShade final : public QWidget {
public:
    explicit HeaderShade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 66));
        shade.setColorAt(0.5, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 138));
        painter.fillRect(rect(), shade);
    }
};

} // namespace

VehicleHeader::VehicleHeader(PhotoImageCache *cache, const PhotoService *photos,
                             const std::optional<VehiclePhoto> &main, QString icon, QWidget *parent)
    : QWidget(parent), cache_(cache), photos_(photos), icon_(std::move(icon))
{
    setObjectName(QStringLiteral("vehicleHeader"));
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPhoto(makePhoto(main));
}

void VehicleHeader::setIcon(const QString &icon)
{
    if (icon == icon_)
        return;
    icon_ = icon;
    update();
}

void VehicleHeader::showPhoto(const std::optional<VehiclePhoto> &main)
{
    const QString shown = photo_ ? photo_->photo().fileName : QString();
    if ((main ? main->fileName : QString()) == shown)
        return;
    setPhoto(makePhoto(main));
}

bool VehicleHeader::showsPhoto() const { return photo_ && photo_->state() == PhotoImage::State::shown; }

PhotoImage *VehicleHeader::makePhoto(const std::optional<VehiclePhoto> &main) const
{
    // Kept pictures come back at once, so drawing the page again does not flicker.
    return main ? new PhotoImage(cache_, photos_, *main, PhotoImage::headerWidth, PhotoImage::Fit::cover) : nullptr;
}

void VehicleHeader::setPhoto(PhotoImage *photo)
{
    delete photo_;
    photo_ = photo;
    if (photo_) {
        photo_->setParent(this);
        photo_->setGeometry(rect());
        photo_->show();
        if (!shade_)
            shade_ = new HeaderShade(this);
        shade_->setGeometry(rect());
        shade_->raise();
    }
    if (shade_)
        shade_->setVisible(photo_ != nullptr);
    setAccessibleName(photo_ ? tr("Main photo") : tr("Vehicle type"));
    update();
}

void VehicleHeader::resizeEvent(QResizeEvent *)
{
    if (photo_)
        photo_->setGeometry(rect());
    if (shade_)
        shade_->setGeometry(rect());
}

void VehicleHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::current().appBarBackground);
    if (photo_)
        return;
    QColor white(Qt::white);
    white.setAlphaF(0.54);
    const int size = 80;
    painter.drawPixmap((width() - size) / 2, 40, materialPixmap(icon_, white, size, devicePixelRatioF()));
}

} // namespace peld
