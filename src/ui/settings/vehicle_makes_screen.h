#pragma once

#include "records/vehicle_make_service.h"
#include "ui/accessibility/error_line.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace peld {

class AppBar;
class ReferenceRow;
class SettingDropdown;
class VehicleTypeService;

// The settings screen of the owner's own makes: a make field and a type drop-down (the
// built-in types, then the owner's), "Add", and the owner's live makes sorted by make and
// then type, each with a remove button. The built-in table is not listed here.
class VehicleMakesScreen : public QWidget {
    Q_OBJECT

public:
    VehicleMakesScreen(VehicleMakeService &makes, VehicleTypeService &types, QWidget *parent = nullptr);

    AppBar *appBar() const { return appBar_; }
    QLineEdit *makeField() const { return makeField_; }
    SettingDropdown *typeChoice() const { return typeChoice_; }
    QLabel *makeMessage() const { return makeMessage_; }
    QLabel *typeMessage() const { return typeMessage_; }
    QPushButton *addButton() const { return add_; }
    // The row saying that the owner has no makes of their own, while that is so.
    ReferenceRow *emptyRow() const { return emptyRow_; }
    QList<ReferenceRow *> rows() const;

    void chooseType(const std::optional<QString> &type);
    void addMake();
    void removeMake(VehicleMakeEntry entry);

private:
    void redraw();
    void refreshTypes();

    VehicleMakeService &makes_;
    VehicleTypeService &types_;
    std::optional<QString> chosenType_;
    AppBar *appBar_;
    QLineEdit *makeField_;
    ErrorLine *makeMessage_;
    SettingDropdown *typeChoice_;
    ErrorLine *typeMessage_;
    QPushButton *add_;
    ReferenceRow *emptyRow_ = nullptr;
    QWidget *rowsBox_;
    QVBoxLayout *rowsLayout_;
};

} // namespace peld
