#include "records/photo_service.h"

#include "core/app_paths.h"
#include "core/background.h"
#include "records/picture_file.h"
#include "store/vehicle_repository.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>

namespace peld {

const QStringList &PhotoService::photoExtensions()
{
    static const QStringList extensions{QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                        QStringLiteral(".webp"), QStringLiteral(".gif"),  QStringLiteral(".bmp")};
    return extensions;
}

PhotoService::PhotoService(VehicleRepository &repository, QString folder, FileStore::Copy copy)
    : repository_(repository), files_(std::move(folder), photoExtensions(), std::move(copy))
{
}

QCoro::Task<std::unique_ptr<PhotoService>> PhotoService::create(VehicleRepository &repository, const AppPaths &paths)
{
    co_return co_await createIn(repository, QDir(paths.documents()).filePath(QStringLiteral("tessaly_photos")));
}

QCoro::Task<std::unique_ptr<PhotoService>> PhotoService::createIn(VehicleRepository &repository, const QString &folder,
                                                                  FileStore::Copy copy)
{
    co_await FileStore::makeFolder(folder);
    std::unique_ptr<PhotoService> service(new PhotoService(repository, folder, std::move(copy)));
    co_await service->clearLeftovers();
    co_return service;
}

QCoro::Task<void> PhotoService::clearLeftovers()
{
    try {
        co_await files_.clearLeftovers([&repository = repository_] { return repository.photoFileNames(); });
    } catch (const std::exception &) {
        // Tried again before the next add.
    }
}

QCoro::Task<ImportOutcome> PhotoService::addOne(QString vehicleId, QString source,
                                                std::shared_ptr<CopyProgress> progress)
{
    if (std::optional<ImportOutcome> refused = FileStore::refusal(source, photoExtensions()))
        co_return *refused;
    const QString extension = FileStore::extensionOf(source);
    if (!co_await runInBackground([source, extension] { return isPictureOfItsKind(source, extension); }))
        co_return ImportOutcome{ImportOutcome::Kind::notPicture, {}};
    const QString storedName = FileStore::newStoredName(extension);
    VehicleRepository &repository = repository_;
    co_return co_await files_.store(
        source, storedName, [&repository, vehicleId, storedName](qint64) { return repository.addPhoto(vehicleId, storedName); },
        std::move(progress));
}

QCoro::Task<ImportResult> PhotoService::addFromPaths(QString vehicleId, QStringList paths,
                                                    std::shared_ptr<CopyProgress> progress)
{
    ImportResult result;
    if (paths.isEmpty())
        co_return result;
    if (!progress)
        progress = std::make_shared<CopyProgress>();
    co_await clearLeftovers();
    co_await runInBackground([paths, progress] { FileStore::countSizes(paths, photoExtensions(), *progress); });
    for (qsizetype i = 0; i < paths.size(); ++i)
        result.count(co_await addOne(vehicleId, paths.at(i), progress));
    co_return result;
}

QCoro::Task<void> PhotoService::deletePhoto(VehiclePhoto photo)
{
    co_await repository_.deletePhoto(photo.id);
    if (const std::optional<QString> file = fileFor(photo))
        FileStore::removeQuietly(*file);
}

std::optional<VehiclePhoto> pickMainPhoto(const std::vector<VehiclePhoto> &photos)
{
    for (const VehiclePhoto &p : photos)
        if (p.isMain)
            return p;
    if (photos.empty())
        return std::nullopt;
    return photos.front();
}

QHash<QString, VehiclePhoto> mainPhotosByVehicle(const std::vector<VehiclePhoto> &photos)
{
    QHash<QString, std::vector<VehiclePhoto>> groups;
    QStringList order;
    for (const VehiclePhoto &p : photos) {
        if (!groups.contains(p.vehicleId))
            order << p.vehicleId;
        groups[p.vehicleId].push_back(p);
    }
    QHash<QString, VehiclePhoto> main;
    for (const QString &id : order)
        main.insert(id, *pickMainPhoto(groups.value(id)));
    return main;
}

QFuture<std::optional<QByteArray>> shrinkPhoto(const QString &file, int maxWidth)
{
    return runInBackground([file, maxWidth]() -> std::optional<QByteArray> {
        if (maxWidth <= 0)
            return std::nullopt;
        // Upright, so that the PNG (which keeps no orientation tag) shows as the photo did.
        const QImage image = readUprightPicture(file, maxWidth); // the first frame
        if (image.isNull())
            return std::nullopt;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return std::nullopt;
        return png;
    });
}

} // namespace peld
