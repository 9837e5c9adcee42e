#pragma once

#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class QLineEdit;

namespace peld {

class FormField;

// A vehicle's insurance renewal as the record store keeps it (the end of its insurance
// policy): shown as the date or "Not set" in a field that cannot be typed into, whose
// click, Space or Enter opens the vehicle's policy. A vehicle not saved yet has none: the
// owner is told to save it first.
class InsuranceRenewalField {
public:
    // `screen` holds the field and the insurance screens open over it; both outlive this.
    // `vehicleId` is the vehicle changed (none when adding), `due` the renewal it had.
    InsuranceRenewalField(const ShellServices &services, QWidget *screen, std::optional<QString> vehicleId,
                          std::optional<QDateTime> due);

    QLineEdit *edit() const { return edit_; }
    FormField *field() const { return field_; }
    // The renewal shown.
    const std::optional<QDateTime> &due() const { return due_; }

    // Opens the vehicle's policy; the field then shows the renewal it leaves.
    QCoro::Task<void> open();
    // Reads the renewal again from the record store.
    QCoro::Task<void> refresh();

private:
    void show();

    const ShellServices &services_;
    QWidget *screen_;
    std::optional<QString> vehicleId_;
    std::optional<QDateTime> due_;
    QLineEdit *edit_;
    FormField *field_;
};

} // namespace peld
