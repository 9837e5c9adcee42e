#include "reports/sale_pack_photos.h"

#include "reports/sale_pack.h"
#include "records/photo_service.h"

#include <QCoroFuture>

namespace peld {

namespace {

QCoro::Task<std::optional<QByteArray>> shrunk(const std::optional<QString> &file, int width)
{
    if (!file)
        co_return std::nullopt;
    co_return co_await shrinkPhoto(*file, width);
}

} // namespace

QCoro::Task<SalePackPhotos> shrinkSalePackPhotos(std::vector<VehiclePhoto> photos,
                                                 std::function<std::optional<QString>(const VehiclePhoto &)> fileFor)
{
    SalePackPhotos out;
    const std::optional<VehiclePhoto> main = pickMainPhoto(photos);
    if (!main)
        co_return out;
    out.hero = co_await shrunk(fileFor(*main), salePackHeroWidth);
    for (const VehiclePhoto &photo : photos) {
        if (out.gallery.size() >= salePackGalleryLimit)
            break;
        if (photo.id == main->id)
            continue;
        if (std::optional<QByteArray> picture = co_await shrunk(fileFor(photo), salePackGalleryWidth))
            out.gallery.append(std::move(*picture));
    }
    co_return out;
}

} // namespace peld
