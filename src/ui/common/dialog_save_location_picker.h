#pragma once

#include "platform/save_location_picker.h"

namespace peld {

class LastFolders;

// The save dialog of the desktop: Qt's file dialog, opened with open() so the app lock
// can close it (which counts as cancelling). It starts in the folder last used for files
// of the request's extension (the documents folder without `folders`) and keeps the
// folder chosen.
class DialogSaveLocationPicker final : public SaveLocationPicker {
public:
    explicit DialogSaveLocationPicker(LastFolders *folders = nullptr) : folders_(folders) {}

    QFuture<std::optional<QString>> chooseSaveLocation(QWidget *parent, const SaveRequest &request) override;

private:
    LastFolders *folders_;
};

} // namespace peld
