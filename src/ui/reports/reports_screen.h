#pragma once

#include "core/cost_period.h"
#include "costs/report_data.h"
#include "costs/report_kind.h"
#include "store/vehicle_repository.h"
#include "ui/shell/shell_services.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QStackedWidget;
class QToolButton;

namespace peld {

class AppBar;
class Clock;
class DistanceSetting;
class ReportDefaults;
class ReportPreview;
class ReportPrintDialog;
class VehicleTypeService;

// The Reports destination: the report kind and its filters, the report rebuilt from the
// live records at every change (once per event-loop turn), its preview, and printing.
class ReportsScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        VehicleRepository *repository = nullptr;
        VehicleTypeService *vehicleTypeService = nullptr; // optional
        DistanceSetting *distanceSetting = nullptr;
        ReportDefaults *reportDefaults = nullptr;
        const Clock *clock = nullptr; // the system clock when absent
        // The platform's print dialog when absent.
        std::shared_ptr<ReportPrintDialog> printDialog;
    };

    ReportsScreen(Services services, LockAction onLock, QWidget *parent = nullptr);
    ~ReportsScreen() override;

    // The shell's services as the screen needs them.
    static Services fromShell(const ShellServices &services);

    const ReportData &report() const { return report_; }
    bool hasReport() const { return hasReport_; }
    ReportKind kind() const { return kind_; }
    const std::optional<QString> &chosenVehicle() const { return chosenVehicle_; }

    AppBar *appBar() const { return appBar_; }
    QToolButton *printButton() const { return print_; }
    QComboBox *reportBox() const { return reportBox_; }
    QComboBox *typeBox() const { return typeBox_; }
    QCheckBox *ownedBox() const { return owned_; }
    QComboBox *vehicleBox() const { return vehicleBox_; }
    QComboBox *periodBox() const { return periodBox_; }
    QCheckBox *includeCostsBox() const { return includeCostsBox_; }
    QComboBox *policiesBox() const { return policiesBox_; }
    ReportPreview *preview() const { return preview_; }

Q_SIGNALS:
    // A report was built and shown.
    void reportShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openLists();
    void loadDefaults();
    void scheduleRefresh();
    void refresh();
    void refreshControls();
    QStringList typeChoices() const;
    std::vector<Vehicle> offeredVehicles() const;
    void print();

    Services services_;
    LockAction onLock_;

    ReportKind kind_ = ReportKind::mot;
    QString typeChoice_;
    bool ownedOnly_ = true;
    bool includeCosts_ = true;
    std::optional<QString> chosenVehicle_;
    CostPeriod period_ = CostPeriod::last12Months;
    bool currentOnly_ = true;

    ListWatch<StorageLocation> *locations_ = nullptr;
    ListWatch<Vehicle> *vehicles_ = nullptr;
    ListWatch<InsurancePolicyRecord> *policies_ = nullptr;
    ListWatch<FuelRecord> *fuel_ = nullptr;
    ListWatch<ServiceRecord> *serviceRecords_ = nullptr;

    bool refreshScheduled_ = false;
    bool printing_ = false;
    bool hasReport_ = false;
    ReportData report_;

    AppBar *appBar_;
    QToolButton *print_;
    QStackedWidget *body_;
    QComboBox *reportBox_;
    QComboBox *typeBox_;
    QCheckBox *owned_;
    QComboBox *vehicleBox_;
    QComboBox *periodBox_;
    QCheckBox *includeCostsBox_;
    QComboBox *policiesBox_;
    QList<QWidget *> vehicleFields_; // "Owned" and "Vehicle"
    QWidget *periodField_;
    QWidget *policiesField_;
    ReportPreview *preview_;
};

} // namespace peld
