#include "ui/common/dialog_file_picker.h"

#include "ui/common/dialog_answer.h"
#include "ui/common/keyboard_focus.h"

#include <QFileDialog>

namespace peld {

QFuture<QStringList> DialogFilePicker::pickFiles(QWidget *parent, const FilePickRequest &request)
{
    auto *dialog = new QFileDialog(parent, request.title);
    dialog->setObjectName(QStringLiteral("filePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    QFuture<QStringList> answer = dialogAnswer<QStringList>(
        dialog, [dialog](int result) { return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList(); },
        QStringList());
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

} // namespace peld
