#pragma once

#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class QLineEdit;

namespace peld {

class FormField;

// A vehicle's make, picked from the makes offered for its type: a field that cannot be
// typed into, whose click, Space, Enter, F4 or Alt+Down opens the picker. A make that is
// not in the list for the type (kept from before, or the type changed) stays as it is,
// with a hint saying so and where to add it.
class MakeField {
public:
    // `screen` holds the field and the picker opens over it; both outlive this.
    MakeField(const ShellServices &services, QWidget *screen, const QString &make);

    QLineEdit *edit() const { return edit_; }
    FormField *field() const { return field_; }

    // Offers the makes listed for the type (the list for no type when none is chosen).
    void offerFor(const std::optional<QString> &type);
    // Opens the picker; the make picked goes into the field.
    QCoro::Task<void> pick();

private:
    void refreshHint();

    const ShellServices &services_;
    QWidget *screen_;
    QLineEdit *edit_;
    FormField *field_;
    QStringList makes_;
};

} // namespace peld
