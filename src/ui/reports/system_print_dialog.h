#pragma once

#include "reports/report_pdf.h"

#include <QPointer>
#include <QWidget>

namespace peld {

class LastFolders;

// The platform's print dialog, shown window-modal with open() (never exec(), so a lock
// can close the screen under it). When the owner chooses a PDF file, that file gets
// exactly the document the report writer makes (the report's page size and margins, not
// scaled); on a printer the pages are painted in the sheet's own coordinates, so they
// keep the report's margins. The PDF file offered starts in the folder last used for PDF
// files (the documents folder without `folders`), and the folder chosen is kept.
class SystemPrintDialog final : public ReportPrintDialog {
public:
    explicit SystemPrintDialog(QWidget *parent, LastFolders *folders = nullptr) : parent_(parent), folders_(folders) {}

    QCoro::Task<PrintOutcome> print(ReportPages pages) override;

    // The kind of file the print dialog saves, for the folder it starts in.
    static QString fileKind() { return QStringLiteral("pdf"); }
    // The file name offered for a document of that title: the title with the characters
    // a file name cannot hold replaced by "-", then ".pdf".
    static QString proposedFileName(const QString &title);

private:
    QPointer<QWidget> parent_;
    LastFolders *folders_;
};

} // namespace peld
