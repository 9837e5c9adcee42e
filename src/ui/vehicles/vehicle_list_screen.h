#pragma once

#include "store/vehicle.h"
#include "store/vehicle_photo.h"
#include "store/vehicle_repository.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/vehicle_avatar.h"
#include "ui/vehicles/vehicle_row.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace peld {

class AppBar;
class FloatingAddButton;
class PhotoImage;
class PhotoImageCache;
class PhotoService;
class RowWidgets;
class SavedRowFocus;
template <typename R>
class RecordListModel;

// The Vehicles destination: the list of the owner's vehicles with the owned-only
// filter, and from 720 wide the chosen vehicle's page beside it. Ctrl+N adds a vehicle;
// on a row Enter opens it and Delete deletes it after asking.
class VehicleListScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr int twoPaneWidth = 720;
    static constexpr int listPaneWidth = 340;

    enum class Body { loading, error, empty, noneOwned, rows };

    VehicleListScreen(const ShellServices &services, LockAction onLogOut, QWidget *parent = nullptr);

    bool isTwoPane() const { return twoPane_; }
    // As narrow as the list alone, whichever is shown: below the two-pane width the page
    // drops the detail, so a window holding it hidden narrows as far as one holding it shown.
    QSize minimumSizeHint() const override;
    Body body() const;
    QLabel *messageLabel() const { return message_; }
    QCheckBox *ownedOnlyBox() const { return ownedOnly_; }
    QList<VehicleRow *> rows() const;
    VehicleRow *row(const QString &vehicleId) const;
    const std::optional<QString> &selectedId() const { return selected_; }
    // The page in the detail pane, or null while none is shown.
    QWidget *detailPane() const { return detail_; }
    QLabel *selectHint() const { return selectHint_; }
    AppBar *appBar() const { return appBar_; }
    FloatingAddButton *addButton() const { return addButton_; }

    void addVehicle();
    void openVehicle(const QString &vehicleId);
    void select(const std::optional<QString> &vehicleId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Log out in the title bar.
    void buildAppBarActions();
    // The body: a ring until the first delivery, a message, or the rows.
    void buildBody();
    // "Show only currently owned vehicles" in a bar under the list.
    void buildOwnedOnlyBar(QFrame *bottom);
    // The list pane (title bar, body with the add button, the bar) beside the detail pane.
    void buildPanes(QFrame *bottom);
    // The vehicles and their photos, live.
    void watchVehicles();
    void placePanes();
    // Brings the body and the rows to the latest deliveries: only the rows whose vehicle
    // or main photo changed are made again.
    void rebuild();
    VehicleRow *makeRow(int row);
    void markDividers();
    void showDetail();
    QCoro::Task<void> deleteVehicle(QString vehicleId);
    QCoro::Task<void> addAndFocus();

public:
    // A row of the list: the vehicle and the main photo its avatar shows.
    struct Entry {
        QString id;
        Vehicle vehicle;
        std::optional<VehiclePhoto> mainPhoto;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

private:
    ShellServices services_;
    LockAction onLogOut_;
    ListWatch<Vehicle> *vehicles_ = nullptr;
    ListWatch<VehiclePhoto> *photos_ = nullptr;
    std::vector<VehiclePhoto> latestPhotos_;
    QString error_;
    bool ownedOnlyFlag_ = true;
    bool twoPane_ = false;
    std::optional<QString> selected_;
    std::optional<QString> shownDetailId_;
    // A vehicle just added takes the keyboard once the list shows its row.
    SavedRowFocus *savedRow_ = nullptr;

    QWidget *listPane_;
    AppBar *appBar_;
    QStackedWidget *bodyStack_;
    QLabel *message_;
    QWidget *rowsBox_;
    QVBoxLayout *rowsLayout_;
    RecordListModel<Entry> *model_ = nullptr;
    RowWidgets *rowWidgets_ = nullptr;
    QCheckBox *ownedOnly_;
    FloatingAddButton *addButton_;
    QFrame *divider_;
    QStackedWidget *detailStack_;
    QLabel *selectHint_;
    QWidget *detail_ = nullptr;
};

} // namespace peld
