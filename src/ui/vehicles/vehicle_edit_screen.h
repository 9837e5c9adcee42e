#pragma once

#include "store/record_drafts.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_form_screen.h"
#include "ui/vehicles/insurance_renewal_field.h"
#include "ui/vehicles/make_field.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace peld {

class DateField;

// Adds a vehicle (none given) or changes one. Every field is checked on Save; the page
// then scrolls to the first failing field and a notice names them all. The insurance
// renewal is the record store's (derived from the policies): it is read again just
// before writing so that a policy changed meanwhile is not overwritten.
class VehicleEditScreen final : public RecordFormScreen {
    Q_OBJECT

public:
    VehicleEditScreen(const ShellServices &services, std::optional<Vehicle> vehicle, QWidget *parent = nullptr);

    // The field of a column, by the record's field name ("yearManufactured"), or null.
    FormField *field(const QString &key) const { return fields_.value(key); }
    // The labels of the fields that failed the latest check, in order.
    const QStringList &failedLabels() const { return failed_; }

    QLineEdit *registrationEdit() const { return reg_; }
    QCheckBox *unknownBox() const { return unknown_; }
    QCheckBox *ownedBox() const { return owned_; }
    QComboBox *typeChoice() const { return type_; }
    QLineEdit *makeEdit() const { return make_->edit(); }
    QLineEdit *modelEdit() const { return model_; }
    QComboBox *fuelChoice() const { return fuel_; }
    QLineEdit *capacityEdit() const { return capacity_; }
    QComboBox *gearboxChoice() const { return gearbox_; }
    QComboBox *driveChoice() const { return drive_; }
    QComboBox *doorsChoice() const { return doors_; }
    QLineEdit *yearEdit() const { return year_; }
    QLineEdit *colourEdit() const { return colour_; }
    QLineEdit *pressureEdit(bool front) const { return front ? pressureFront_ : pressureRear_; }
    QComboBox *pressureUnit(bool front) const { return front ? unitFront_ : unitRear_; }
    QLineEdit *purchasePriceEdit() const { return purchasePrice_; }
    QLineEdit *mileageEdit() const { return mileage_; }
    QComboBox *locationChoice() const { return location_; }
    // The insurance renewal field: the date or "Not set"; a click, Space or Enter opens
    // the insurance policy.
    QLineEdit *insuranceText() const { return insurance_->edit(); }
    QLabel *soldNote() const { return soldNote_; }
    // The date field of a column ("motDue"); it also has that object name.
    DateField *dateField(const QString &key) const { return dates_.value(key); }
    bool hasLoadedLocations() const { return locationsLoaded_; }

    // What a picked date does to the form (the sold date also unticks "Currently owned"
    // when it is today or earlier).
    void setDate(const QString &key, std::optional<QDate> day);
    // A tap on the insurance renewal field.
    QCoro::Task<void> openInsurance() { return insurance_->open(); }

    VehicleDraft draft() const;

protected:
    QFuture<QString> save() override;
    void checkFailed(const QList<FormField *> &failing) override;

private:
    // The form's groups of fields, top to bottom; `v` is the vehicle changed (null when adding).
    // Registration, with its "Unknown" tick beside it.
    void buildRegistration(const Vehicle *v);
    // "Currently owned".
    void buildOwned(const Vehicle *v);
    // The type, and the make picked from the list offered for it.
    void buildTypeAndMake(const Vehicle *v);
    void buildModelAndVariant(const Vehicle *v);
    // The fuel type, and the engine capacity while the fuel has one.
    void buildEngine(const Vehicle *v);
    // Gearbox, drive and doors.
    void buildDrivetrain(const Vehicle *v);
    void buildYear(const Vehicle *v);
    void buildVinAndColour(const Vehicle *v);
    // Tyre sizes, then pressures with their units.
    void buildTyres(const Vehicle *v);
    // Purchase and sale prices.
    void buildPrices(const Vehicle *v);
    // Purchase, sale (with the note that follows "Currently owned") and SORN dates.
    void buildOwnershipDates(const Vehicle *v);
    // MOT, tax, insurance renewal and service dates, and the service mileage.
    void buildDueDates(const Vehicle *v);
    // The record store's insurance renewal, which opens the insurance policy.
    void buildInsuranceRenewal();
    // The storage location, following the live list.
    void buildLocation();

    // Each field is kept under `key`, its column's field name ("motDue"), and shows `label`.
    FormField *addLabelled(const QString &key, const QString &label, QWidget *editor,
                           FormField::Need need = FormField::optional);
    // Adds a field made elsewhere and keeps it under `key`.
    FormField *keep(const QString &key, FormField *field);
    DateField *addDate(const QString &key, const QString &label, const std::optional<QDateTime> &stored);
    QLineEdit *moneyRow(const QString &key, const QString &label, std::optional<qint64> pence, QLineEdit **edit);
    void pressureRow(const QString &key, const QString &label, std::optional<double> value,
                     const std::optional<QString> &unit, QLineEdit **edit, QComboBox **choice);
    void refreshCapacity();
    void refreshRegistration();
    void refreshSoldNote();
    void fillLocations(const std::vector<StorageLocation> &locations);
    QCoro::Task<QString> write();
    std::optional<QDateTime> dateOf(const QString &key) const;

    ShellServices services_;
    std::optional<Vehicle> vehicle_;
    // By the columns' field names.
    QHash<QString, FormField *> fields_;
    QHash<QString, DateField *> dates_;
    QHash<QString, std::optional<QDate>> dayOf_;
    QStringList failed_;
    std::optional<QString> locationId_;
    bool locationsLoaded_ = false;

    QLineEdit *reg_;
    QCheckBox *unknown_;
    QCheckBox *owned_;
    QComboBox *type_;
    std::unique_ptr<MakeField> make_;
    QLineEdit *model_;
    QLineEdit *variant_;
    QComboBox *fuel_;
    QLineEdit *capacity_;
    QComboBox *gearbox_;
    QComboBox *drive_;
    QComboBox *doors_;
    QLineEdit *year_;
    QLineEdit *vin_;
    QLineEdit *colour_;
    QLineEdit *tyreFront_;
    QLineEdit *tyreRear_;
    QLineEdit *pressureFront_ = nullptr;
    QLineEdit *pressureRear_ = nullptr;
    QComboBox *unitFront_ = nullptr;
    QComboBox *unitRear_ = nullptr;
    QLineEdit *purchasePrice_ = nullptr;
    QLineEdit *salePrice_ = nullptr;
    QLineEdit *mileage_;
    QComboBox *location_;
    std::unique_ptr<InsuranceRenewalField> insurance_;
    QLabel *soldNote_;
};

} // namespace peld
