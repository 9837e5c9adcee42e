#include "ui/vehicles/photo_grid_view.h"

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/vehicles/photo_picture.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace peld {

namespace {

const QColor starAmber(0xFF, 0xC1, 0x07);
constexpr int starSize = 22;
constexpr int starInset = 4;
constexpr qreal cornerRadius = 8;
constexpr int pitch = PhotoGridView::side + PhotoGridView::gap;
// Pictures held before those far from view are let go, and how far "far" is, in photos.
constexpr int keptPictures = 240;
constexpr int keptAround = 60;

qint64 fullHeight(int count, int width)
{
    if (count <= 0)
        return 0;
    const int perRow = std::max(1, (width + PhotoGridView::gap) / pitch);
    const qint64 rows = (qint64(count) + perRow - 1) / perRow;
    return rows * pitch - PhotoGridView::gap;
}

} // namespace

class PhotoGridView::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(PhotoGridView *view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {side, side}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        view_->firstDrawn_ = std::min(view_->firstDrawn_, row);
        view_->lastDrawn_ = std::max(view_->lastDrawn_, row);
        const Theme &theme = Theme::current();
        const qreal ratio = view_->devicePixelRatioF();
        PhotoPicture *picture = view_->picture(row);
        // The fill follows the theme at each paint.
        picture->setFill(theme.surfaceContainerHighest);
        painter->save();
        painter->translate(option.rect.topLeft());
        picture->paint(*painter, ratio);
        painter->setRenderHint(QPainter::Antialiasing);
        if (view_->isMain(row)) {
            const QPoint at(side - starInset - starSize, starInset);
            // A soft dark edge keeps the star visible on light photos.
            painter->drawPixmap(at + QPoint(0, 1),
                                materialPixmap(QStringLiteral("star"), QColor(0, 0, 0, 110), starSize, ratio));
            painter->drawPixmap(at, materialPixmap(QStringLiteral("star"), starAmber, starSize, ratio));
        }
        if (view_->hasFocus() && view_->currentIndex().row() == row)
            drawFocusRing(*painter, QRectF(0, 0, side, side), cornerRadius);
        painter->restore();
    }

private:
    PhotoGridView *view_;
};

PhotoGridView::PhotoGridView(QAbstractItemModel *model, PhotoImageCache *cache, const PhotoService *photos,
                             PhotoAt photoAt, IsMain isMain, QWidget *parent)
    : PageListView(parent), cache_(cache), photos_(photos), photoAt_(std::move(photoAt)), isMain_(std::move(isMain))
{
    setObjectName(QStringLiteral("photoGrid"));
    setItemDelegate(new Delegate(this));
    setModel(model);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setGridSize(QSize(pitch, pitch));
    setSpacing(0);
    setSpaceOpens(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    pictures_.resize(std::size_t(model->rowCount()));
    followRows(model, this, pictures_, [this] { takeHeight(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                forget(topLeft.row(), bottomRight.row());
            });
    const auto reset = [this] {
        pictures_.clear();
        pictures_.resize(std::size_t(this->model()->rowCount()));
        takeHeight();
    };
    connect(model, &QAbstractItemModel::modelReset, this, reset);
    connect(model, &QAbstractItemModel::layoutChanged, this, reset);
    takeHeight();
}

PhotoGridView::~PhotoGridView() = default;

PhotoPicture *PhotoGridView::picture(int row) const
{
    std::unique_ptr<PhotoPicture> &held = pictures_.at(std::size_t(row));
    if (!held) {
        held = std::make_unique<PhotoPicture>(cache_, photos_, photoAt_(row), PhotoPicture::thumbnailWidth,
                                              PhotoPicture::Fit::cover);
        held->setCornerRadius(cornerRadius);
        held->setBox(QSize(side, side));
        connect(held.get(), &PhotoPicture::changed, viewport(), qOverload<>(&QWidget::update));
        ++made_;
    }
    return held.get();
}

int PhotoGridView::picturesHeld() const
{
    return int(std::count_if(pictures_.begin(), pictures_.end(), [](const auto &held) { return bool(held); }));
}

void PhotoGridView::forget(int first, int last)
{
    for (int row = std::max(0, first); row <= last && row < int(pictures_.size()); ++row)
        pictures_[std::size_t(row)].reset();
    viewport()->update();
}

void PhotoGridView::letGoFarPictures()
{
    if (lastDrawn_ < 0 || picturesHeld() <= keptPictures)
        return;
    const int from = firstDrawn_ - keptAround;
    const int to = lastDrawn_ + keptAround;
    for (int row = 0; row < int(pictures_.size()); ++row)
        if (row < from || row > to)
            pictures_[std::size_t(row)].reset();
}

void PhotoGridView::paintEvent(QPaintEvent *event)
{
    firstDrawn_ = std::numeric_limits<int>::max();
    lastDrawn_ = -1;
    QListView::paintEvent(event);
    letGoFarPictures();
}

bool PhotoGridView::isBox() const { return fullHeight(model()->rowCount(), width()) > tallestList; }

int PhotoGridView::heightForWidth(int width) const
{
    const qint64 all = fullHeight(model()->rowCount(), width);
    return all > tallestList ? longListHeight : int(all);
}

QSize PhotoGridView::sizeHint() const { return {side, heightForWidth(width())}; }

QSize PhotoGridView::minimumSizeHint() const { return {side, 0}; }

void PhotoGridView::takeHeight()
{
    const bool box = isBox();
    setVerticalScrollBarPolicy(box ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Each cell of the grid is a thumbnail and the gap after it, and the list view starts a
    // new row unless the row's cells and one pixel more fit: the viewport reaches that gap
    // and pixel past the view's edge, so that a row holds every thumbnail that fits, gaps
    // between them only. (A box keeps its scroll bar clear.)
    setViewportMargins(0, 0, box ? 0 : -(gap + 1), 0);
    updateGeometry();
}

void PhotoGridView::updateGeometries()
{
    QListView::updateGeometries();
    // As tall as its rows: nothing of its own to scroll (the last row's gap below it is
    // the page's), unless it is a box.
    if (!isBox())
        verticalScrollBar()->setRange(0, 0);
}

bool PhotoGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (indexAt(help->pos()).isValid())
            QToolTip::showText(help->globalPos(), tr("Open photo"), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return PageListView::viewportEvent(event);
}

void PhotoGridView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    viewport()->setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace peld
