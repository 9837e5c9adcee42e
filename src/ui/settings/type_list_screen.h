#pragma once

#include "ui/accessibility/error_line.h"

#include <QCoroTask>
#include <QFuture>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace peld {

class AppBar;
class LocationTypeService;
class ReferenceRow;
class TypeListService;
class VehicleRepository;
class VehicleTypeService;

// A settings screen on which the owner adds and removes their own names of a type list:
// the new-name field with its "Add" button, the built-ins (locked), then the owner's
// names with a remove button. A name that records still use is not removed; the notice
// says how many use it.
class TypeListScreen : public QWidget {
    Q_OBJECT

public:
    // How many records use a name (compared exactly, letter case included), counted on
    // the first delivery of a live list that `owner` holds while it runs.
    using CountUsers = std::function<QFuture<int>(QObject *owner, const QString &name)>;

    struct Texts {
        QString title;
        QString fieldLabel;
        QString usedWord; // " vehicle", " location"
    };

    TypeListScreen(TypeListService &list, Texts texts, CountUsers countUsers, QWidget *parent = nullptr);

    AppBar *appBar() const { return appBar_; }
    QLineEdit *nameField() const { return field_; }
    QLabel *nameMessage() const { return message_; }
    QPushButton *addButton() const { return add_; }
    QList<ReferenceRow *> rows() const;

    // Adds the field's text as typed; a refusal shows under the field.
    void addName();
    // Counts the users of `name` and either asks to remove it or says who uses it.
    void removeName(QString name);

    // "\"Estate\" is used by 2 vehicles. Change those first."
    static QString inUseText(const QString &name, int count, const QString &word);

private:
    void redraw();

    TypeListService &list_;
    Texts texts_;
    CountUsers countUsers_;
    AppBar *appBar_;
    QLineEdit *field_;
    ErrorLine *message_;
    QPushButton *add_;
    QWidget *rowsBox_;
    QVBoxLayout *rowsLayout_;
};

// The vehicle types screen: types used by live vehicles are not removed.
class VehicleTypesScreen final : public TypeListScreen {
    Q_OBJECT

public:
    VehicleTypesScreen(VehicleTypeService &types, VehicleRepository &repository, QWidget *parent = nullptr);
};

// The location types screen: types used by live storage locations are not removed.
class LocationTypesScreen final : public TypeListScreen {
    Q_OBJECT

public:
    LocationTypesScreen(LocationTypeService &types, VehicleRepository &repository, QWidget *parent = nullptr);
};

} // namespace peld
