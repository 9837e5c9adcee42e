#pragma once

#include "costs/report_data.h"
#include "costs/report_page.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace peld {

class ReportFonts;

// Paints the pages on a device that has already been given its page layout, one device
// page each: on a sheet of another size than the report's the pages are scaled down to
// fit, keeping their proportions.
void paintReportPages(const ReportPages &pages, QPagedPaintDevice &device, const ReportFonts &fonts);

// Paints the pages on `device` (a printer set up by its dialog, or a PDF writer) off the
// calling thread, which Qt allows for printers; the device must be left alone until the
// future completes. Fails as paintReportPages does.
QFuture<void> paintReportPagesInBackground(ReportPages pages, std::shared_ptr<QPagedPaintDevice> device);

// The pages as a PDF document with the fonts embedded.
QByteArray writeReportPdf(const ReportPages &pages, const ReportFonts &fonts);

// Lays the report out and writes its PDF, off the calling thread. Fails with a
// UserError when a picture cannot be read.
QFuture<QByteArray> buildReportPdf(ReportData data, QList<QByteArray> galleryPhotos = {},
                                   std::optional<QByteArray> heroPhoto = std::nullopt);

// The system print dialog, behind a small layer so that tests can stand in for it.
class ReportPrintDialog {
public:
    virtual ~ReportPrintDialog() = default;
    // Shows the dialog for `pages` with `pages.title` as the job name and completes when
    // the owner has printed, saved or cancelled; which one is not reported. Fails with
    // a UserError when printing fails.
    virtual QCoro::Task<void> print(ReportPages pages) = 0;
};

// Lays the report out off the calling thread, then hands the pages to the print dialog.
QCoro::Task<void> printReport(ReportPrintDialog &dialog, ReportData data,
                              std::optional<QByteArray> heroPhoto = std::nullopt,
                              QList<QByteArray> galleryPhotos = {});

} // namespace peld
