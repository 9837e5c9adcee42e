#include "ui/reports/system_print_dialog.h"

#include "core/background.h"
#include "core/errors.h"
#include "frame/preferences/last_folders.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/keyboard_focus.h"

#include <QCoroFuture>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <memory>

namespace peld {

QString SystemPrintDialog::proposedFileName(const QString &title)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = QString(title).replace(unsafe, QStringLiteral("-")).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("PELD"));
    return name + QStringLiteral(".pdf");
}

QCoro::Task<PrintOutcome> SystemPrintDialog::print(ReportPages pages)
{
    if (!parent_)
        co_return PrintOutcome{};
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(pages.title);
    printer->setCreator(QStringLiteral("PELD"));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(pages.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The pages carry their own margins.
    printer->setFullPage(true);
    // The PDF file offered is in the folder last used for PDFs; the system's printer stays
    // the first choice where there is one.
    const QString folder = startFolder(folders_, fileKind());
    printer->setOutputFileName(QDir(folder).filePath(proposedFileName(pages.title)));
    printer->setOutputFormat(QPrinter::NativeFormat);

    auto *dialog = new QPrintDialog(printer.get(), parent_);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(pages.title);
    // Accepted, closed unanswered, or gone with its screen (a lock): only an acceptance prints.
    QFuture<bool> answer =
        dialogAnswer<bool>(dialog, [](int result) { return result == QDialog::Accepted; }, false);
    returnFocusAfter(dialog);
    dialog->open();
    co_await answer;
    if (!answer.result())
        co_return PrintOutcome{};

    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // A file: the report writer's own document, whatever paper the dialog showed.
        const QString path = printer->outputFileName();
        co_await runInBackground([pages = std::move(pages), path] { writeReportPdfFile(pages, path); });
        if (folders_)
            folders_->remember(fileKind(), path);
        co_return PrintOutcome{PrintOutcome::Kind::savedToFile, path};
    }
    const QString printerName = printer->printerName();
    // Painting a pack of photos takes longer than a frame: it runs off the interface thread.
    co_await paintReportPagesInBackground(std::move(pages), printer);
    co_return PrintOutcome{PrintOutcome::Kind::sentToPrinter, printerName};
}

} // namespace peld
