#pragma once

#include "store/record_drafts.h"
#include "store/vehicle.h"
#include "ui/kit/form_field.h"
#include "ui/services/shell_services.h"

#include <QDate>
#include "ui/common/dialog_leave_check.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace peld {

class DateField;

// "Add fill-up" / "Add charge": the kind (only for a vehicle that offers both), the date
// (always set, today at first), the odometer in the chosen unit, the quantity, the total
// cost, the place and whether it was filled to full. It writes nothing: Save hands back
// a FuelRecordDraft, Cancel, Escape or closing hands back nothing.
class FuelRecordDialog final : public QDialog {
    Q_OBJECT

public:
    FuelRecordDialog(const ShellServices &services, const Vehicle &vehicle, QWidget *parent);

    // Opens the dialog over `parent` (window-modal, never exec) and gives its answer.
    static QFuture<std::optional<FuelRecordDraft>> ask(const ShellServices &services, const Vehicle &vehicle,
                                                       QWidget *parent);

    // A typed quantity: trimmed, commas read as points, then plain digits with an
    // optional point and fraction (and an optional sign) that make a finite number above
    // zero. "12,5" gives 12.5; "0", "abc", "1e3", "inf" and a blank text give nothing.
    static std::optional<double> readQuantity(const QString &text);

    FuelKind kind() const { return kind_; }
    // The two kind buttons, fuel then charge; empty when the vehicle offers one kind.
    QList<QAbstractButton *> kindButtons() const { return kindButtons_; }
    void chooseKind(FuelKind kind);

    QLabel *titleLabel() const { return title_; }
    DateField *dateField() const { return date_; }
    QLineEdit *mileageEdit() const { return mileage_; }
    QLineEdit *quantityEdit() const { return quantity_; }
    QLineEdit *costEdit() const { return cost_; }
    QLineEdit *placeEdit() const { return place_; }
    QCheckBox *fullCheck() const { return full_; }
    QPushButton *saveButton() const { return saveButton_; }
    FormField *mileageField() const { return mileageField_; }
    FormField *quantityField() const { return quantityField_; }
    FormField *costField() const { return costField_; }
    FormField *placeField() const { return placeField_; }
    FormCheck &form() { return form_; }
    // The answer, once Save has passed.
    const std::optional<FuelRecordDraft> &draft() const { return draft_; }

    // What Save does: checks, then closes with the draft.
    void save();
    // Cancel, Escape and the close button: asks first when something was typed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Names, input rules and starting values of the editors.
    void setUpEditors();
    // Fuel and charge as two segments, exactly one chosen (only for a vehicle that offers both).
    void addKindSegments(QVBoxLayout *column);
    // The date, mileage, quantity, cost and place with their checks.
    void addFields(QVBoxLayout *column);
    // "Filled to full": the box before its text, the second line under the text.
    void addFullRow(QVBoxLayout *column);
    void followKind();

    ShellServices services_;
    QString engineType_;
    FuelKind kind_;
    QDate day_;
    std::optional<FuelRecordDraft> draft_;
    FormCheck form_;
    QList<QAbstractButton *> kindButtons_;
    QLabel *title_;
    DateField *date_;
    QLineEdit *mileage_;
    QLineEdit *quantity_;
    QLineEdit *cost_;
    QLineEdit *place_;
    QCheckBox *full_;
    QLabel *fullHint_;
    QPushButton *saveButton_;
    FormField *mileageField_ = nullptr;
    FormField *quantityField_ = nullptr;
    FormField *costField_ = nullptr;
    FormField *placeField_ = nullptr;
    bool sized_ = false;
    DialogLeaveCheck leaveCheck_{this, this};
};

} // namespace peld
