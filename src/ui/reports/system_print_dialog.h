#pragma once

#include "platform/print_service.h"
#include "reports/report_pdf.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace peld {

class LastFolders;

// The platform's print dialog, shown window-modal with open() (never exec(), so a lock
// can close the screen under it). When the owner chooses a PDF file, that file gets
// exactly the document the report writer makes (the report's page size and margins, not
// scaled); on a printer the pages are painted in the sheet's own coordinates, so they
// keep the report's margins. The PDF file offered starts in the folder last used for PDF
// files (the documents folder without `folders`), and the folder chosen is kept.
// A printer gets the pages through `printService` (the system's without it), so the
// owner hears "Sent to" only when its queue took the job.
class SystemPrintDialog final : public ReportPrintDialog {
public:
    explicit SystemPrintDialog(QWidget *parent, LastFolders *folders = nullptr,
                               std::shared_ptr<PrintService> printService = nullptr)
        : parent_(parent), folders_(folders),
          printService_(printService ? std::move(printService) : std::make_shared<CupsPrintService>())
    {
    }

    QCoro::Task<PrintOutcome> print(ReportPages pages) override;

    // The kind of file the print dialog saves, for the folder it starts in.
    static QString fileKind() { return QStringLiteral("pdf"); }
    // The file name offered for a document of that title: the title with the characters
    // a file name cannot hold replaced by "-" and without direction controls, then ".pdf";
    // a title too long for a file name (255 bytes in UTF-8) loses the end of its record
    // part, marked by "…".
    static QString proposedFileName(const QString &title);

private:
    QPointer<QWidget> parent_;
    LastFolders *folders_;
    std::shared_ptr<PrintService> printService_;
};

} // namespace peld
