#pragma once

#include "reports/report_data.h"
#include "reports/report_page.h"
#include "reports/text_measurer.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace peld {

// The printed report's geometry, in points.
namespace report_geometry {
inline constexpr double a4Width = 595.28;
inline constexpr double a4Height = 841.89;
inline constexpr double margin = 32;
inline constexpr double cellInsetX = 4;
inline constexpr double cellInsetY = 3;
inline constexpr double heroHeight = 210;
inline constexpr double galleryWidth = 120;
inline constexpr double galleryHeight = 90;
inline constexpr double galleryGap = 8;
inline constexpr double footerGap = 6; // between the body and the footer line
inline constexpr double ruleWidth = 0.5;
inline constexpr int ruleGrey = 158;
inline constexpr int headerGrey = 224;
} // namespace report_geometry

// Lays the report out on A4 pages (turned when the report is landscape): the heading
// block, an optional hero picture, the sections (tables break between rows; a row
// taller than the space left is split between its lines, and every continuation repeats
// the header row), the gallery, the notes, and the footer with "Page N of M" on every
// page. Pictures are encoded bytes in any format Qt reads; one that cannot be read
// fails with a UserError.
ReportPages layoutReport(const ReportData &data, const TextMeasurer &measurer,
                         const std::optional<QByteArray> &heroPhoto = std::nullopt,
                         const QList<QByteArray> &galleryPhotos = {});

// The text broken into lines no wider than `width` at word boundaries; a word wider
// than a line is broken between characters. Every "\n" starts a new line.
QStringList wrapText(const QString &text, const ReportFont &font, double width, const TextMeasurer &measurer);

} // namespace peld
