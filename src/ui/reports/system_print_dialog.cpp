#include "ui/reports/system_print_dialog.h"

#include "core/errors.h"
#include "costs/report_fonts.h"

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
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    auto shared = std::make_shared<ReportPages>(std::move(pages));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, printer, done, shared](int result) {
        if (result == QDialog::Accepted) {
            try {
                const ReportFonts fonts;
                paintReportPages(*shared, *printer, fonts);
            } catch (...) {
                done->setException(std::current_exception());
            }
        }
        done->finish();
        Q_UNUSED(dialog);
    });
    // Closed with its screen (a lock): the wait ends without printing.
    QObject::connect(dialog, &QObject::destroyed, [done] {
        if (!done->future().isFinished())
            done->finish();
    });
    dialog->open();
    co_await finished;
}

} // namespace peld
