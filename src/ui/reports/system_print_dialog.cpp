#include "ui/reports/system_print_dialog.h"

#include "core/errors.h"

#include <QCoroFuture>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>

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
    auto answered = std::make_shared<QPromise<bool>>();
    answered->start();
    QFuture<bool> answer = answered->future();
    QObject::connect(dialog, &QDialog::finished, dialog, [answered](int result) {
        answered->addResult(result == QDialog::Accepted);
        answered->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, [answered] {
        if (!answered->future().isFinished())
            answered->finish();
    });
    dialog->open();
    co_await answer;
    if (answer.resultCount() == 0 || !answer.result())
        co_return;
    // Painting a pack of photos takes longer than a frame: it runs off the interface thread.
    co_await paintReportPagesInBackground(std::move(pages), printer);
}

} // namespace peld
