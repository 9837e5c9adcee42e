#pragma once

#include "reports/report_data.h"
#include "reports/report_page.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace peld {

class ReportFonts;

// Paints the pages on a device that has already been given its page layout, one device
// page each, in the sheet's own coordinates: the pages carry their margins, so the
// device's margins move nothing (a printer's printable area only clips). On a sheet
// smaller than the report's the pages are scaled down to fit it, keeping their
// proportions, and centred across it.
void paintReportPages(const ReportPages &pages, QPagedPaintDevice &device, const ReportFonts &fonts);

// Paints the pages on `device` (a printer set up by its dialog, or a PDF writer) off the
// calling thread, which Qt allows for printers; the device must be left alone until the
// future completes. Fails as paintReportPages does.
QFuture<void> paintReportPagesInBackground(ReportPages pages, std::shared_ptr<QPagedPaintDevice> device);

// The pages as a PDF document with the fonts embedded.
QByteArray writeReportPdf(const ReportPages &pages, const ReportFonts &fonts);

// Writes that document to `path` as a whole: a failed write leaves what was there. Fails
// with a UserError naming the problem.
void writeReportPdfFile(const ReportPages &pages, const QString &path);

// What became of a print: nothing (cancelled), the document saved as a PDF file, the
// pages taken by a printer's queue, or taken by the queue of a paused printer, where
// they wait.
struct PrintOutcome {
    enum class Kind { cancelled, savedToFile, sentToPrinter, waitingAtPrinter };
    Kind kind = Kind::cancelled;
    QString where; // the file's path, or the printer's name

    friend bool operator==(const PrintOutcome &, const PrintOutcome &) = default;
};

// The line the screen shows afterwards: "Saved to <path>" or "Sent to <printer>" (with
// the word that the job waits, when the printer is paused); nothing for a cancelled print.
std::optional<QString> printOutcomeText(const PrintOutcome &outcome);

// The system print dialog, behind a small layer so that tests can stand in for it.
class ReportPrintDialog {
public:
    virtual ~ReportPrintDialog() = default;
    // Shows the dialog for `pages` with `pages.title` as the job name and completes when
    // the owner has printed, saved or cancelled, with which one it was. Fails with a
    // UserError when printing or saving fails.
    virtual QCoro::Task<PrintOutcome> print(ReportPages pages) = 0;
};

// Lays the report out off the calling thread, then hands the pages to the print dialog.
QCoro::Task<PrintOutcome> printReport(ReportPrintDialog &dialog, ReportData data,
                              std::optional<QByteArray> heroPhoto = std::nullopt,
                              QList<QByteArray> galleryPhotos = {});

} // namespace peld
