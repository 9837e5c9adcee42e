#pragma once

#include "store/garage.h"
#include "store/record_drafts.h"
#include "ui/services/shell_services.h"
#include "ui/kit/form_field.h"

#include <QCoroTask>
#include <QDate>
#include "ui/common/dialog_leave_check.h"

#include <QDialog>
#include <QFuture>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace peld {

class DateField;

// "Add service record": the date (always set, today at first), mileage in the chosen
// unit, cost, garage and notes. It writes nothing: Save hands back a ServiceRecordDraft,
// Cancel or closing hands back nothing. The garage choice can add a garage on the way
// through the garage edit screen, then selects it.
class ServiceRecordDialog final : public QDialog {
    Q_OBJECT

public:
    // Item roles of the garage choice: the garage's id (absent for "(none)"), and true on
    // the "Add a new garage..." entry.
    enum Role { GarageIdRole = Qt::UserRole + 1, AddGarageRole };

    ServiceRecordDialog(const ShellServices &services, QWidget *parent);

    // Opens the dialog over `parent` (window-modal, never exec) and gives its answer.
    static QFuture<std::optional<ServiceRecordDraft>> ask(const ShellServices &services, QWidget *parent);

    DateField *dateField() const { return date_; }
    QLineEdit *mileageEdit() const { return mileage_; }
    QLineEdit *costEdit() const { return cost_; }
    QComboBox *garageChoice() const { return garage_; }
    QPlainTextEdit *notesEdit() const { return notes_; }
    QPushButton *saveButton() const { return saveButton_; }
    FormCheck &form() { return form_; }

    std::optional<QString> chosenGarageId() const { return chosenGarageId_; }
    bool hasLoadedGarages() const { return loaded_; }
    // Whether the garage edit screen is open on top (the dialog waits hidden).
    bool isAddingGarage() const { return addingGarage_; }
    // The answer, once Save has passed.
    const std::optional<ServiceRecordDraft> &draft() const { return draft_; }

    // What Save does: checks, then closes with the draft.
    void save();
    // Cancel, Escape and the close button: asks first when something was typed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> loadGarages();
    QCoro::Task<void> addGarage();
    void chooseGarage(int index);
    void refreshGarageChoice();

    ShellServices services_;
    QDate day_;
    std::vector<Garage> garages_;
    bool loaded_ = false;
    bool addingGarage_ = false;
    std::optional<QString> chosenGarageId_;
    std::optional<ServiceRecordDraft> draft_;
    FormCheck form_;
    DateField *date_;
    QLineEdit *mileage_;
    QLineEdit *cost_;
    QComboBox *garage_;
    QPlainTextEdit *notes_;
    QPushButton *saveButton_;
    QWidget *content_ = nullptr;
    bool sized_ = false;
    DialogLeaveCheck leaveCheck_{this, this};
};

} // namespace peld
