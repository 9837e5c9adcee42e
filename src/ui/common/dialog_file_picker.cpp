/*
 * Opens a file dialog that does not block and answers through a future. The dialog starts in the
 * folder kept for the request's kind. On acceptance the future gets the chosen paths, and the
 * first of them is passed to `folders_`.
 */
#include "ui/common/dialog_file_picker.h"

#include "frame/preferences/last_folders.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"

#include <QFileDialog>

namespace peld {

QFuture<QStringList> DialogFilePicker::pickFiles(QWidget *parent, const FilePickRequest &request)
{
    const QString folder = startFolder(folders_, request.kind);
    // Starts in the folder kept for the request's kind.
    auto *dialog = new QFileDialog(parent, request.title, folder);
    dialog->setObjectName(QStringLiteral("filePicker"));
    // The dialog deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    QFuture<QStringList> answer = dialogAnswer<QStringList>(
        dialog,
        [dialog, folders = folders_, kind = request.kind](int result) {
            // Cancelling gives an empty list, as does the dialog being destroyed before it
            // finishes (the `QStringList()` given as the answer when it is gone).
            if (result != QDialog::Accepted)
                return QStringList();
            const QStringList chosen = dialog->selectedFiles();
            // Only the first chosen path is remembered for this kind, and only when there is one.
            if (folders && !chosen.isEmpty())
                folders->remember(kind, chosen.front());
            return chosen;
        },
        QStringList());
    // Set up before open(), while the focus is still on the control that opened it.
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

} // namespace peld
