#pragma once

#include "records/file_store.h"
#include "records/import_result.h"
#include "store/vehicle_photo.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace peld {

class AppPaths;
class VehicleRepository;

// The folder of vehicle photos: one record plus one file named by a new UUID each.
class PhotoService {
public:
    // The six extensions a photo may have.
    static const QStringList &photoExtensions();

    // "tessaly_photos" in the documents folder, created when missing.
    static QCoro::Task<std::unique_ptr<PhotoService>> create(VehicleRepository &repository, const AppPaths &paths);
    // A store over `folder` (created when missing); `copy` replaces the real copy in tests.
    static QCoro::Task<std::unique_ptr<PhotoService>> createIn(VehicleRepository &repository, const QString &folder,
                                                               FileStore::Copy copy = {});

    const QString &folder() const { return files_.folder(); }
    VehicleRepository &repository() const { return repository_; }

    // Copies the pictures into the folder one after another and records each for the
    // vehicle. A file is skipped when its extension is not a photo's, it is gone, it is a
    // link, its content is not a picture of its kind (isPictureOfItsKind), or copying or
    // recording it fails; the result says how many for each reason. First removes what
    // an import stopped part-way left in the folder.
    // `progress`, when given, counts the bytes copied and stops the import when cancelled
    // (the files not yet copied then fail with FileStore::cancelledText()).
    QCoro::Task<ImportResult> addFromPaths(QString vehicleId, QStringList paths,
                                           std::shared_ptr<CopyProgress> progress = {});
    // Deletes the record, then its file (a failure to delete the file is ignored).
    QCoro::Task<void> deletePhoto(VehiclePhoto photo);
    // The photo's file, or nothing when its stored name is not safe.
    std::optional<QString> fileFor(const VehiclePhoto &photo) const { return files_.fileFor(photo.fileName); }

private:
    // What a stopped copy or add left behind; a failure is passed over.
    QCoro::Task<void> clearLeftovers();
    PhotoService(VehicleRepository &repository, QString folder, FileStore::Copy copy);
    // One picture into the folder and the records.
    QCoro::Task<ImportOutcome> addOne(QString vehicleId, QString source, std::shared_ptr<CopyProgress> progress);

    VehicleRepository &repository_;
    FileStore files_;
};

// The photo marked main, else the first one; nothing for none.
std::optional<VehiclePhoto> pickMainPhoto(const std::vector<VehiclePhoto> &photos);
// Each vehicle's main photo, by vehicle id.
QHash<QString, VehiclePhoto> mainPhotosByVehicle(const std::vector<VehiclePhoto> &photos);
// The picture in `file` as PNG, upright as the file asks and no wider than `maxWidth`
// (decoded at that width, never whole first); nothing when it cannot be read as a picture.
QFuture<std::optional<QByteArray>> shrinkPhoto(const QString &file, int maxWidth);

} // namespace peld
