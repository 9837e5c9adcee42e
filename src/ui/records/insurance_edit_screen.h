#pragma once

#include "store/insurance_policy_record.h"
#include "store/record_drafts.h"
#include "store/vehicle.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_form_screen.h"

#include <QCoroTask>
#include <QDate>
#include <QFuture>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace peld {

class Clock;

class DateField;

// Adds an insurance policy (none given) or changes one. The vehicles are read once when
// it opens; the end date is the vehicle's insurance renewal date, which the save
// refreshes. Closes after a successful save.
class InsuranceEditScreen final : public RecordFormScreen {
    Q_OBJECT

public:
    InsuranceEditScreen(const ShellServices &services, std::optional<InsurancePolicyRecord> policy,
                        std::optional<QString> presetVehicleId = std::nullopt,
                        std::optional<QDateTime> presetEndDate = std::nullopt, QWidget *parent = nullptr);

    // The three insurance types, in the order offered.
    static QStringList builtInTypes();

    // Whether the vehicles have arrived and there is at least one (the form shows).
    bool showsForm() const { return formShown_; }
    // What shows in place of the form (loading, no vehicles, a failed read): its text.
    QString placeholderText() const;

    QComboBox *vehicleBox() const { return vehicle_; }
    QLineEdit *companyEdit() const { return company_; }
    QLineEdit *numberEdit() const { return number_; }
    QComboBox *typeBox() const { return type_; }
    DateField *startField() const { return start_; }
    DateField *endField() const { return end_; }
    // The date problem shown under the dates (empty when none is shown).
    QString dateProblemShown() const;
    QLineEdit *phoneEdit() const { return phone_; }
    QLineEdit *emailEdit() const { return email_; }
    QLineEdit *websiteEdit() const { return website_; }
    QLineEdit *costEdit() const { return cost_; }
    QPlainTextEdit *notesEdit() const { return notes_; }

    // The problem of the two dates, or nothing.
    std::optional<QString> dateProblem() const;
    InsuranceDraft draft() const;

protected:
    QFuture<QString> save() override;
    bool checkMore() override;

private:
    // The built-in types, and the policy's own when it is none of them.
    void fillTypes(const std::optional<InsurancePolicyRecord> &policy);
    // The start and end dates, with the line that says what is wrong with them.
    void makeDateFields(const Clock &clock);
    // Input rules of the claims contacts, the cost and the notes.
    void setUpEditors(const ShellServices &services);
    // Vehicle, company, number, type and the dates.
    void addPolicyFields();
    // How to claim, the latest cost and the notes.
    void addClaimsFields(const ShellServices &services);
    QCoro::Task<void> loadVehicles();
    void showVehicles(const std::vector<Vehicle> &vehicles);
    void showMessage(const QString &text);
    void setDate(bool start, std::optional<QDate> day);

    VehicleRepository *repository_;
    std::optional<QString> id_;
    std::optional<QString> chosenVehicle_;
    std::optional<QDate> startDay_;
    std::optional<QDate> endDay_;
    bool formShown_ = false;
    QLabel *placeholder_ = nullptr;
    QComboBox *vehicle_;
    QLineEdit *company_;
    QLineEdit *number_;
    QComboBox *type_;
    DateField *start_;
    DateField *end_;
    ErrorLine *dateLine_;
    QLineEdit *phone_;
    QLineEdit *email_;
    QLineEdit *website_;
    QLineEdit *cost_;
    QPlainTextEdit *notes_;
};

// Opens the insurance of one vehicle from a vehicle screen: its relevant policy (the
// latest-ending one not yet expired, else the one that ended last) for editing, or, when
// it has none, the notice "No insurance policy recorded for this vehicle yet - add one."
// and a new policy with the vehicle chosen and its stored renewal date as the end date.
// Finishes once that screen has closed (at once when `from` goes away first); fails with
// the read's error, in which case nothing opens.
QFuture<void> openInsuranceForVehicle(const ShellServices &services, QWidget *from, const QString &vehicleId);

} // namespace peld
