#include "ui/reports/system_print_dialog.h"

#include "core/background.h"
#include "core/bidi_text.h"
#include "core/errors.h"
#include "frame/preferences/last_folders.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"

#include <QCoroFuture>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>

#include <memory>

namespace peld {

namespace {

// The longest file name the usual file systems take, in the bytes of its UTF-8 form.
constexpr qsizetype maxNameBytes = 255;

// `text` cut after its last whole character (a letter with its accents, an emoji) that
// keeps its UTF-8 form within `bytes`.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype at = characters.toNextBoundary(); at != -1; at = characters.toNextBoundary()) {
        used += QStringView(text).sliced(kept, at - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = at;
    }
    return text.left(kept);
}

// Where Qt's CUPS print engine keeps the options its dialog chose for the printer (page
// ranges, pages per sheet, banners, the printer's own settings), as name, value, name...
constexpr auto cupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The print service's options for what the dialog chose, as Qt's CUPS engine names them.
QList<std::pair<QByteArray, QByteArray>> printOptionsOf(QPrinter &printer)
{
    QList<std::pair<QByteArray, QByteArray>> options;
    const auto add = [&options](QByteArray name, QByteArray value) { options.append({std::move(name), std::move(value)}); };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        add("landscape", "");
    const QStringList chosen = printer.printEngine()->property(cupsOptionsProperty).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8());
    return options;
}

} // namespace

QString SystemPrintDialog::proposedFileName(const QString &title)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // A direction control from a record would turn the name round in a file list.
    QString name = withoutDirectionControls(title).replace(unsafe, QStringLiteral("-")).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("PELD"));
    const QString extension = QStringLiteral(".pdf");
    if (name.toUtf8().size() + extension.size() > maxNameBytes) {
        // The record's words come last in a title: they are the ones shortened.
        const QString more = QStringLiteral("\u2026");
        name = cutToBytes(name, maxNameBytes - extension.size() - more.toUtf8().size()).trimmed() + more;
    }
    return name + extension;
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
    // The printer's engine writes the document into a file of ours (a name without ".pdf"
    // keeps it the printer's engine, with the dialog's choices), and the print service
    // gets that file: its answer says whether the queue took the job.
    auto spool = std::make_shared<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("peld-print-XXXXXX")));
    if (!spool->open())
        throw UserError(QStringLiteral("The document for the printer could not be written (%1).").arg(spool->errorString()));
    spool->close();
    printer->setOutputFileName(spool->fileName());
    // Painting a pack of photos takes longer than a frame: it runs off the interface thread.
    std::exception_ptr paintFailure;
    try {
        co_await paintReportPagesInBackground(std::move(pages), printer);
    } catch (...) {
        paintFailure = std::current_exception();
    }
    if (paintFailure) {
        // A page the printer's engine could not write out stops it between pages: when
        // the disk ran out of room, that is what the owner can put right.
        const std::optional<QString> full =
            co_await runInBackground([file = spool->fileName()] { return PrintService::fullDiskUnder(file); });
        if (full)
            throw UserError(*full);
        std::rethrow_exception(paintFailure);
    }
    // The printer's engine says nothing when the disk runs out of room under it: the print
    // service would get a short or empty document.
    const std::optional<QString> unfinished =
        co_await runInBackground([file = spool->fileName()] { return PrintService::unfinishedDocument(file); });
    if (unfinished)
        throw UserError(*unfinished);
    const PrintReceipt receipt =
        co_await printService_->submit(PrintJob{printerName, printer->docName(), spool->fileName(), printOptionsOf(*printer)});
    co_return PrintOutcome{receipt.waits ? PrintOutcome::Kind::waitingAtPrinter : PrintOutcome::Kind::sentToPrinter,
                           printerName};
}

} // namespace peld
