#pragma once

#include "support/record_screen_fixture.h"
#include "support/test_files.h"

#include <QImage>

#include <memory>

namespace peld::test {

// The record-screen fixture with one vehicle, its photo and document services at hand,
// and makers of real source files.
struct VehicleFilesFixture : RecordScreenFixture {
    PhotoService *photos = live.photos.get();
    DocumentService *documents = live.documents.get();
    QString vehicleId = await(repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")), std::nullopt));

    // A real picture file named `name` in the temporary folder (its format from the name).
    QString picture(const QString &name, QColor colour = Qt::red, QSize size = {64, 48})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QStringLiteral("source/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path))
            throw std::runtime_error("could not write the picture");
        return path;
    }
    // A file of `bytes` named `name` in the temporary folder.
    QString file(const QString &name, const QByteArray &bytes = QByteArrayLiteral("content"))
    {
        const QString path = dir.filePath(QStringLiteral("source/") + name);
        writeFile(path, bytes);
        return path;
    }
    // The vehicle's live photos, oldest first, once everything has landed.
    std::vector<VehiclePhoto> storedPhotos()
    {
        settle(*db);
        std::vector<VehiclePhoto> live;
        for (const VehiclePhoto &p : allRows(db->vehiclePhotos()))
            if (!p.deletedAt)
                live.push_back(p);
        std::sort(live.begin(), live.end(), [](const VehiclePhoto &a, const VehiclePhoto &b) {
            return a.createdAt < b.createdAt;
        });
        return live;
    }
    std::vector<VehicleDocument> storedDocuments()
    {
        settle(*db);
        std::vector<VehicleDocument> live;
        for (const VehicleDocument &d : allRows(db->vehicleDocuments()))
            if (!d.deletedAt)
                live.push_back(d);
        return live;
    }
};

} // namespace peld::test
