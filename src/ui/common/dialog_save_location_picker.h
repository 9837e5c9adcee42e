#pragma once

#include "platform/save_location_picker.h"

namespace peld {

// The save dialog of the desktop: Qt's file dialog, opened with open() so the app lock
// can close it (which counts as cancelling).
class DialogSaveLocationPicker final : public SaveLocationPicker {
public:
    QFuture<std::optional<QString>> chooseSaveLocation(QWidget *parent, const SaveRequest &request) override;
};

} // namespace peld
