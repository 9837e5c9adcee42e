#pragma once

#include "store/garage.h"
#include "store/record_drafts.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_form_screen.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace peld {

// Adds a garage (no garage given) or changes one; closes handing back the saved id.
class GarageEditScreen final : public RecordFormScreen {
    Q_OBJECT

public:
    GarageEditScreen(const ShellServices &services, std::optional<Garage> garage, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return name_; }
    QLineEdit *phoneEdit() const { return phone_; }
    QLineEdit *emailEdit() const { return email_; }
    QPlainTextEdit *addressEdit() const { return address_; }
    QLineEdit *websiteEdit() const { return website_; }
    QPlainTextEdit *notesEdit() const { return notes_; }

    GarageDraft draft() const;

protected:
    QFuture<QString> save() override;

private:
    VehicleRepository *repository_;
    std::optional<QString> id_;
    QLineEdit *name_;
    QLineEdit *phone_;
    QLineEdit *email_;
    QPlainTextEdit *address_;
    QLineEdit *website_;
    QPlainTextEdit *notes_;
};

} // namespace peld
