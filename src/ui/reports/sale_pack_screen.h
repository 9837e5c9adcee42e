#pragma once

#include "store/vehicle.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace peld {

class AppPreferences;
class LastFolders;
class PhotoService;
class ProgressRing;
class ReportPrintDialog;
class VehicleRepository;
class Clock;

// "Sale pack", opened from More: pick a vehicle and two options, then print the pack or
// save it as PDF. Photos are shrunk off the interface thread.
class SalePackScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        VehicleRepository &repository;
        const Clock &clock; // the pack's "Prepared" day
        AppPreferences &preferences; // the unit and the currency
        LastFolders &lastFolders;    // where the platform's dialog starts
        PhotoService &photoService; // the vehicle's photos, when they are included
        std::shared_ptr<ReportPrintDialog> printDialog; // the platform's when absent
    };

    explicit SalePackScreen(Services services, QWidget *parent = nullptr);

    QComboBox *vehicleBox() const { return vehicleBox_; }
    QPushButton *makeButton() const { return make_; }
    // Turns in place of the button's PDF icon while the pack is being made.
    ProgressRing *busyRing() const { return ring_; }
    QLabel *errorLabel() const { return error_; }
    bool isBusy() const { return busy_; }

private:
    void showVehicles(std::vector<Vehicle> vehicles);
    void refresh();
    void make();
    void showButtonState();
    bool eventFilter(QObject *watched, QEvent *event) override;

    Services services_;
    std::optional<std::vector<Vehicle>> vehicles_;
    std::optional<QString> chosen_;
    bool busy_ = false;

    QWidget *loading_;
    QWidget *form_;
    QComboBox *vehicleBox_;
    QLabel *noVehicles_;
    QLabel *noRegistration_;
    QCheckBox *includeCosts_;
    QCheckBox *includePhotos_;
    QPushButton *make_;
    ProgressRing *ring_;
    QLabel *error_;
};

} // namespace peld
