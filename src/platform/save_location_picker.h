#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace peld {

// What to ask the owner for: a place to save one file of one type. The dialog starts in the
// folder last used for files of that extension.
struct SaveRequest {
    QString proposedName; // "PELD-vehicles-20261214.csv"
    QString typeLabel;    // the one file type offered: "CSV"
    QString extension;    // its only extension, without the point: "csv"
};

// The system's "save file" dialog. The future gives the chosen path as the dialog gave
// it, nothing when the owner cancelled, and fails with a UserError carrying the owner's
// sentence when no dialog could be shown.
class SaveLocationPicker {
public:
    virtual ~SaveLocationPicker() = default;

    // `parent` is the window the dialog belongs to (may be null).
    virtual QFuture<std::optional<QString>> chooseSaveLocation(QWidget *parent, const SaveRequest &request) = 0;
};

} // namespace peld
