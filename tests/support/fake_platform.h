#pragma once

#include "frame/preferences/last_folders.h"
#include "support/fake_clipboard.h"
#include "support/fake_document_opener.h"
#include "support/fake_file_picker.h"
#include "support/fake_save_location_picker.h"
#include "ui/services/shell_services.h"

#include <QDir>
#include <QList>
#include <QUrl>

namespace peld::test {

// Doubles for the platform's pickers and openers: nothing opens on screen, and each
// records what it was asked. The addresses opened are kept in `opened`.
struct FakePlatform {
    FakeClipboard clipboard;
    FakeFilePicker filePicker;
    FakeSaveLocationPicker saveLocationPicker;
    FakeDocumentOpener documentOpener;
    LastFolders lastFolders{QDir::tempPath()};
    QList<QUrl> opened;

    PlatformPickers pickers()
    {
        return PlatformPickers(clipboard, filePicker, saveLocationPicker, documentOpener, lastFolders,
                               [this](const QUrl &url) {
                                   opened.append(url);
                                   return true;
                               });
    }
};

} // namespace peld::test
