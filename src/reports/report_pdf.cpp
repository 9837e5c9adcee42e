#include "reports/report_pdf.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/whole_file.h"
#include "reports/report_fonts.h"
#include "reports/report_layout.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <QCoroFuture>

#include <algorithm>

namespace peld {

namespace g = report_geometry;

void paintReportPages(const ReportPages &pages, QPagedPaintDevice &device, const ReportFonts &fonts)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw UserError(QStringLiteral("The printer could not be started."));
    // Device units per point. The painter starts at the printable area's corner (the
    // sheet's own when the device paints the full page); the pages are placed from the
    // sheet's corner, scaled down only to fit a smaller sheet.
    const QPageLayout layout = device.pageLayout();
    const QRectF sheet = layout.fullRect(QPageLayout::Point);
    const QPointF origin = layout.paintRect(QPageLayout::Point).topLeft();
    const double fit =
        std::min({1.0, sheet.width() / pages.pageSize.width(), sheet.height() / pages.pageSize.height()});
    const double unit = device.logicalDpiX() / 72.0;
    const double offsetX = ((sheet.width() - pages.pageSize.width() * fit) / 2 - origin.x()) * unit;
    const double offsetY = (0.0 - origin.y()) * unit;
    // The few fonts of a report, each made once; set only when the next text needs another.
    QList<std::pair<ReportFont, QFont>> made;
    const auto fontFor = [&](const ReportFont &spec) -> const QFont & {
        for (const auto &[kept, font] : made)
            if (kept == spec)
                return font;
        made.append({spec, fonts.font(spec)});
        return made.last().second;
    };
    ReportFont current{ReportFace::regular, -1};
    QPen rule(QColor(g::ruleGrey, g::ruleGrey, g::ruleGrey));
    rule.setWidthF(g::ruleWidth);
    rule.setJoinStyle(Qt::MiterJoin);

    for (qsizetype i = 0; i < pages.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw UserError(QStringLiteral("The printer could not start a new page."));
        const ReportPage &page = pages.pages.at(i);
        painter.resetTransform();
        painter.translate(offsetX, offsetY);
        painter.scale(unit * fit, unit * fit);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PageBox &box : page.boxes) {
            painter.setPen(box.outline ? rule : QPen(Qt::NoPen));
            painter.setBrush(box.fill.isValid() ? QBrush(box.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(box.rect);
        }
        painter.setPen(rule);
        for (const QLineF &line : page.rules)
            painter.drawLine(line);
        for (const PagePicture &picture : page.pictures)
            painter.drawImage(picture.rect, picture.image);
        painter.setPen(Qt::black);
        for (const PageText &text : page.texts) {
            if (!(text.font == current)) {
                painter.setFont(fontFor(text.font));
                current = text.font;
            }
            painter.drawText(text.baseline, text.text);
        }
    }
    if (!painter.end())
        throw UserError(QStringLiteral("The document could not be finished."));
}

QFuture<void> paintReportPagesInBackground(ReportPages pages, std::shared_ptr<QPagedPaintDevice> device)
{
    return runInBackground([pages = std::move(pages), device = std::move(device)] {
        const ReportFonts fonts;
        paintReportPages(pages, *device, fonts);
    });
}

QByteArray writeReportPdf(const ReportPages &pages, const ReportFonts &fonts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(pages.title);
        writer.setCreator(QStringLiteral("PELD"));
        writer.setResolution(720);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         pages.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        paintReportPages(pages, writer, fonts);
    }
    return buffer.data();
}

void writeReportPdfFile(const ReportPages &pages, const QString &path)
{
    const ReportFonts fonts;
    const QByteArray bytes = writeReportPdf(pages, fonts);
    // A file the owner saves where they choose, to hand on.
    WholeFileWriter file(path, FileAccess::usual);
    if (!file.open())
        throw UserError(QStringLiteral("The PDF file could not be created (%1).").arg(file.failure()));
    if (!file.write(bytes))
        throw UserError(QStringLiteral("The PDF file could not be written (%1).").arg(file.failure()));
    if (!file.commit())
        throw UserError(QStringLiteral("The PDF file could not be saved (%1).").arg(file.failure()));
}

std::optional<QString> printOutcomeText(const PrintOutcome &outcome)
{
    switch (outcome.kind) {
    case PrintOutcome::Kind::savedToFile:
        return QStringLiteral("Saved to ") + outcome.where;
    case PrintOutcome::Kind::sentToPrinter:
        return QStringLiteral("Sent to ") + outcome.where;
    case PrintOutcome::Kind::waitingAtPrinter:
        return QStringLiteral("Sent to %1, which is paused: the job waits there until the printer is resumed.")
            .arg(outcome.where);
    case PrintOutcome::Kind::cancelled:
        break;
    }
    return std::nullopt;
}

QCoro::Task<PrintOutcome> printReport(ReportPrintDialog &dialog, ReportData data, std::optional<QByteArray> heroPhoto,
                                      QList<QByteArray> galleryPhotos)
{
    ReportPages pages = co_await runInBackground(
        [data = std::move(data), gallery = std::move(galleryPhotos), hero = std::move(heroPhoto)] {
            const ReportFonts fonts;
            return layoutReport(data, fonts, hero, gallery);
        });
    co_return co_await dialog.print(std::move(pages));
}

} // namespace peld
