#include "ui/reports/system_print_dialog.h"

#include "core/errors.h"
#include "ui/common/dialog_answer.h"

#include <QCoroFuture>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace peld {

QCoro::Task<void> SystemPrintDialog::print(ReportPages pages)
{
    if (!parent_)
        co_return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(pages.title);
    printer->setCreator(QStringLiteral("PELD"));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(pages.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    auto *dialog = new QPrintDialog(printer.get(), parent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(pages.title);
    // Accepted, closed unanswered, or gone with its screen (a lock): only an acceptance prints.
    QFuture<bool> answer =
        dialogAnswer<bool>(dialog, [](int result) { return result == QDialog::Accepted; }, false);
    dialog->open();
    co_await answer;
    if (!answer.result())
        co_return;
    // Painting a pack of photos takes longer than a frame: it runs off the interface thread.
    co_await paintReportPagesInBackground(std::move(pages), printer);
}

} // namespace peld
