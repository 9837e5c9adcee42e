#pragma once

#include "store/storage_location.h"
#include "store/record_drafts.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_form_screen.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace peld {

class FlowLayout;

// Adds a storage location (none given) or changes one; closes handing back the saved id.
// Road names already used with the typed postcode by other locations are offered as
// chips.
class LocationEditScreen final : public RecordFormScreen {
    Q_OBJECT

public:
    LocationEditScreen(const ShellServices &services, std::optional<StorageLocation> location,
                       QWidget *parent = nullptr);

    // The built-in location types, in their order.
    static QStringList builtInTypes();

    QLineEdit *nameEdit() const { return name_; }
    QComboBox *typeChoice() const { return type_; }
    QLineEdit *postcodeEdit() const { return postcode_; }
    QLineEdit *roadEdit() const { return road_; }
    QPlainTextEdit *notesEdit() const { return notes_; }
    // The road names offered now, in order.
    QStringList chips() const;
    QList<QPushButton *> chipButtons() const;
    bool hasLoadedLocations() const { return loaded_; }

    LocationDraft draft() const;

protected:
    QFuture<QString> save() override;

private:
    QCoro::Task<void> loadLocations();
    void refreshChips();

    VehicleRepository *repository_;
    std::optional<QString> id_;
    std::vector<StorageLocation> others_;
    bool loaded_ = false;
    QLineEdit *name_;
    QComboBox *type_;
    QLineEdit *postcode_;
    QLineEdit *road_;
    QFrame *chipBox_;
    QLabel *chipHeading_ = nullptr;
    FlowLayout *chipRow_;
    QStringList chipNames_;
    QPlainTextEdit *notes_;
};

} // namespace peld
