#pragma once

#include "core/cost_period.h"
#include "reports/report_data.h"
#include "reports/report_kind.h"
#include "store/vehicle_repository.h"
#include "ui/reports/report_preview.h"
#include "ui/services/shell_services.h"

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
class AppPreferences;
class LastFolders;
class ReportPrintDialog;
class VehicleTypeService;

// The Reports destination: the report kind and its filters, the report rebuilt from the
// live records at every change (once per event-loop turn, off the interface thread), its
// preview, and printing.
class ReportsScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        VehicleRepository &repository;
        const Clock &clock; // the time each report is built at
        // The unit, the currency and the report defaults, followed as they change.
        AppPreferences &preferences;
        LastFolders &lastFolders; // where the platform's print dialog starts
        VehicleTypeService &vehicleTypeService; // the owner's own types, offered in the type choice
        // The platform's print dialog when absent, starting where PDFs were last saved.
        std::shared_ptr<ReportPrintDialog> printDialog;
    };

    ReportsScreen(Services services, LockAction onLock, QWidget *parent = nullptr);
    ~ReportsScreen() override;

    // The shell's services as the screen needs them.
    static Services fromShell(const ShellServices &services);

    // The report shown (and printed); a newer one may be on its way.
    const ReportData &report() const { return report_; }
    bool hasReport() const { return hasReport_; }
    // Whether a change is waiting to show: a rebuild is scheduled or being built.
    bool isUpdating() const { return refreshScheduled_ || building_; }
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
    // A print ended and what it came to was told (nothing when the owner cancelled).
    void printFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Print and log out in the title bar.
    void buildAppBarActions();
    // The report, vehicle, period and policy choices, wrapping as the window narrows.
    void buildControls(QWidget *controls);
    // What each choice changes.
    void followControls();
    // Loading, or the choices above the preview.
    void buildPages(QWidget *controls);
    // The locations, units, currency, report defaults and vehicle types the reports depend on.
    void followSettings();
    void openLists();
    template <typename T>
    void follow(ListWatch<T> *watch, std::shared_ptr<const std::vector<T>> &snapshot);
    void loadDefaults();
    void scheduleRefresh();
    void refresh();
    // A report built off the interface thread, its tables laid out there too.
    struct Built {
        ReportData report;
        ReportPreview::Prepared layouts;
    };
    void startBuild();
    void showReport(Built built);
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

    // What the next build reads: each list as last delivered, copied once per delivery so
    // that a rebuild for a changed control copies nothing.
    template <typename T>
    using Snapshot = std::shared_ptr<const std::vector<T>>;
    Snapshot<Vehicle> vehicleList_;
    Snapshot<InsurancePolicyRecord> policyList_;
    Snapshot<FuelRecord> fuelList_;
    Snapshot<ServiceRecord> serviceList_;
    Snapshot<StorageLocation> locationList_;

    bool refreshScheduled_ = false;
    bool building_ = false;     // one build at a time
    bool buildAgain_ = false;   // something changed while it ran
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
    QWidget *includeCostsField_;
    QWidget *policiesField_;
    ReportPreview *preview_;
};

} // namespace peld
