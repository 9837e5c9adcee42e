#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

class QWidget;

namespace peld {

// What to ask the owner for.
struct FilePickRequest {
    QString title;
    // Name filters as the system dialog takes them: "Images (*.jpg *.png)".
    QStringList nameFilters;
    bool multiple = false;
    // What is being opened ("photos", "documents"): the dialog starts in the folder last
    // used for that kind.
    QString kind = {};
};

// The system's "open file" dialog. The future gives the chosen files' full paths, an
// empty list when the owner cancelled, and fails with a UserError carrying the owner's
// sentence when no dialog could be shown.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // `parent` is the window the dialog belongs to (may be null).
    virtual QFuture<QStringList> pickFiles(QWidget *parent, const FilePickRequest &request) = 0;
};

} // namespace peld
