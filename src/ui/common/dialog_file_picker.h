#pragma once

#include "platform/file_picker.h"

namespace peld {

class LastFolders;

// The file picker of the desktop: Qt's file dialog, opened with open() so the app lock
// can close it. It starts in the folder last used for the request's kind (the documents
// folder without `folders`) and keeps the folder chosen.
class DialogFilePicker final : public FilePicker {
public:
    explicit DialogFilePicker(LastFolders *folders = nullptr) : folders_(folders) {}

    QFuture<QStringList> pickFiles(QWidget *parent, const FilePickRequest &request) override;

private:
    LastFolders *folders_;
};

} // namespace peld
