#pragma once

#include "frame/format/due_colour.h"
#include "store/vehicle_repository.h"
#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace peld {

class AppBar;
class DocumentSection;
class FuelSection;
class PhotoDropZone;
class PhotoSection;
class RecordRowsView;
class ServiceHistorySection;
class VehicleDetailRows;
class VehicleHeader;

// The page of one vehicle, all of it live: its picture, its details, its due dates in
// their warning colours and its service history; Edit, Delete and "Service record";
// files dropped on it go to its photos (by extension) or its documents.
class VehicleDetailScreen final : public QWidget {
    Q_OBJECT

public:
    enum class State { loading, error, notFound, vehicle };

    // `onDeleted` runs after the vehicle was deleted here; without one the screen closes.
    VehicleDetailScreen(const ShellServices &services, QString vehicleId, std::function<void()> onDeleted,
                        QWidget *parent = nullptr);

    State state() const { return state_; }
    const QString &vehicleId() const { return id_; }
    AppBar *appBar() const { return appBar_; }
    // The value shown in a detail or due row, by the field name of its column ("motDue");
    // null when the row is absent. The label's object name is "value" and the capitalised
    // field name ("valueMotDue").
    QLabel *value(const QString &key) const;
    // The warning colour of a due row, by its column's field name.
    DueColour dueColourOf(const QString &key) const;
    QLabel *noReminders() const;
    // The two lines of each service record, in order.
    QList<QStringList> serviceLines() const;
    // The service history: one row per record, each with its delete button.
    RecordRowsView *serviceRows() const;
    QPushButton *addRecordButton() const { return addRecord_; }
    // Whether the header shows a decoded photo (else the type's icon or a broken picture).
    bool headerShowsPhoto() const;
    PhotoSection *photoSection() const { return photoSection_; }
    DocumentSection *documentSection() const { return documentSection_; }
    PhotoDropZone *dropZone() const { return dropZone_; }

    struct DropRoute {
        QStringList photos;
        QStringList documents;
    };
    // Photos by their extension (any letter case), everything else as documents, both in
    // the dropped order.
    static DropRoute routeDrop(const QStringList &paths);
    // Starts the imports of dropped files.
    void handleDrop(const QStringList &paths);

    QCoro::Task<void> deleteVehicle();
    void editVehicle();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchVehicle();
    void buildSections();
    // The lists under the vehicle's own rows, in the page's order.
    QList<QWidget *> sections() const;
    void buildAppBarActions();
    // Loading, a message, or the page in a scroll area.
    void buildStates();
    void buildAddButton();
    // Follows the vehicle's state: loading, error, not found or its page.
    void redraw();
    // The page around the sections, made when the vehicle first arrives.
    void buildPage(const Vehicle &vehicle);
    // The vehicle's own rows (details, due dates) and header, made again when it changes.
    void showVehicle(const Vehicle &vehicle);
    void placeAddButton();
    // A new photo list: the header's picture follows it.
    void showPhotos();

    ShellServices services_;
    QString id_;
    std::function<void()> onDeleted_;
    State state_ = State::loading;
    Watch<std::optional<Vehicle>> *vehicle_ = nullptr;
    // The vehicle the page shows.
    std::optional<Vehicle> shownVehicle_;
    QString error_;

    AppBar *appBar_;
    QWidget *editButton_;
    QWidget *deleteButton_;
    QStackedWidget *stack_;
    QLabel *stateLabel_;
    QScrollArea *scrollArea_;
    QWidget *page_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    VehicleDetailRows *details_ = nullptr;
    QPushButton *addRecord_;
    FuelSection *fuelSection_ = nullptr;
    ServiceHistorySection *serviceHistory_ = nullptr;
    QPointer<VehicleHeader> header_;
    PhotoSection *photoSection_ = nullptr;
    DocumentSection *documentSection_ = nullptr;
    PhotoDropZone *dropZone_ = nullptr;
};

} // namespace peld
