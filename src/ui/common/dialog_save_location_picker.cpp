/*
 * Opens a save dialog that does not block and answers through a future. It proposes the request's
 * name inside the folder kept for the request's extension. The filter and the default suffix come
 * from that extension. The future gets the first chosen path, or nothing on cancel, on an empty
 * choice, or when the dialog is destroyed before it finishes.
 */
#include "ui/common/dialog_save_location_picker.h"

#include "frame/preferences/last_folders.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"

#include <QDir>
#include <QFileDialog>

namespace peld {

QFuture<std::optional<QString>> DialogSaveLocationPicker::chooseSaveLocation(QWidget *parent,
                                                                             const SaveRequest &request)
{
    // The extension itself serves as the key for the kept folder, for example "csv".
    const QString folder = startFolder(folders_, request.extension);
    auto *dialog = new QFileDialog(parent, QObject::tr("Save %1 file").arg(request.typeLabel),
                                   QDir(folder).filePath(request.proposedName),
                                   QStringLiteral("%1 (*.%2)").arg(request.typeLabel, request.extension));
    dialog->setObjectName(QStringLiteral("saveLocationPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one appended.
    dialog->setDefaultSuffix(request.extension);
    using Answer = std::optional<QString>;
    QFuture<Answer> answer = dialogAnswer<Answer>(
        dialog,
        [dialog, folders = folders_, kind = request.extension](int result) -> Answer {
            const QStringList chosen = dialog->selectedFiles();
            // A rejected dialog or an empty selection gives no location.
            if (result != QDialog::Accepted || chosen.isEmpty())
                return std::nullopt;
            if (folders)
                folders->remember(kind, chosen.front());
            return chosen.front();
        },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

} // namespace peld
