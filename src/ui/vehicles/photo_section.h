#pragma once

#include "records/import_result.h"
#include "store/vehicle_photo.h"
#include "store/vehicle_repository.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/detail_section.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

#include <vector>

class QLabel;
class QPushButton;

namespace peld {

class PhotoGridView;
template <typename R>
class RecordListModel;

// The notice after a photo import: empty when nothing was given; "No photos added" or
// "Added N photo(s)", then how many were skipped and why.
QString photoImportNotice(const ImportResult &result);

// Stores the files at `paths` as the vehicle's photos and shows the notice over `from`.
QCoro::Task<void> importDroppedFiles(QWidget *from, PhotoService &photos, const QString &vehicleId,
                                     const QStringList &paths);

// The photos of one vehicle on its page, live: the heading "Photos" with "Add photo",
// then the thumbnails in wrapping rows in list order (or a line saying how to add some),
// each named "Photo" or "Main photo" and opening the viewer when pressed. A delivery
// makes pictures only for the photos it adds or changes.
class PhotoSection final : public DetailSection {
    Q_OBJECT

public:
    PhotoSection(const ShellServices &services, QString vehicleId, QWidget *parent = nullptr);

    // The photos as last delivered (none before the first delivery).
    const std::vector<VehiclePhoto> &photos() const;
    // The one the page shows as its main photo, from the same delivery.
    const std::optional<VehiclePhoto> &mainPhoto() const { return main_; }

    QPushButton *addButton() const { return add_; }
    QLabel *emptyText() const { return empty_; }
    PhotoGridView *grid() const { return view_; }

    // "Add photo": lets the owner pick pictures (the platform's picker) and stores them;
    // the outcome is a notice, and the keyboard goes to the new photo once the grid shows it.
    void addPhotos();
    // Opens the viewer on the photo at `index`.
    void openViewer(int index);

Q_SIGNALS:
    // A delivery of the photo list has been shown.
    void photosChanged();

public:
    // A thumbnail shows a photo's file: it is made again only when the file changes (not
    // when the photo becomes or stops being the main one).
    struct Thumb {
        QString id;
        VehiclePhoto photo;
        friend bool operator==(const Thumb &a, const Thumb &b)
        {
            return a.id == b.id && a.photo.fileName == b.photo.fileName;
        }
    };

private:
    bool isMain(int row) const;
    void showDelivery();

    QString vehicleId_;
    QPushButton *add_;
    QLabel *empty_;
    QWidget *grid_;
    ListWatch<VehiclePhoto> *watch_ = nullptr;
    RecordListModel<Thumb> *model_;
    PhotoGridView *view_;
    std::optional<VehiclePhoto> main_;
    QHash<QString, int> positions_;
};

} // namespace peld
