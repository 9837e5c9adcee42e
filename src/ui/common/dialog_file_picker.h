#pragma once

#include "platform/file_picker.h"

namespace peld {

// The file picker of the desktop: Qt's file dialog, opened with open() so the app lock
// can close it.
class DialogFilePicker final : public FilePicker {
public:
    QFuture<QStringList> pickFiles(QWidget *parent, const FilePickRequest &request) override;
};

} // namespace peld
