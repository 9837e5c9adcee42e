#pragma once

#include "reports/text_measurer.h"

#include <QFont>
#include <QRawFont>

#include <array>

namespace peld {

// The font the report PDFs embed: Liberation Sans, which has Helvetica's metrics, from
// the system's fonts (Debian's fonts-liberation2); a character it lacks (Arabic, most
// symbols, emoji) comes from DejaVu Sans (fonts-dejavu-core) when that has it. Usable
// from any thread once made.
class ReportFonts final : public TextMeasurer {
public:
    // Loads the three faces (registering them with the font database once per process);
    // throws UserError when the font files cannot be read.
    ReportFonts();

    // The font to paint with, sized in pixels so that one unit of a painter laid out in
    // points is one point; it takes a character Liberation Sans lacks from DejaVu Sans and
    // from no other font.
    QFont font(const ReportFont &font) const;

    double advance(const QString &text, const ReportFont &font) const override;
    double ascent(const ReportFont &font) const override;
    double lineHeight(const ReportFont &font) const override;
    bool hasGlyph(char32_t codePoint, ReportFace face) const override;

private:
    // One face: its font, and the advance and glyph of every character below 256 (all a
    // report prints but the odd symbol), measured once so that laying out a long report
    // never asks the font again.
    struct Face {
        QRawFont raw;
        QRawFont fallback; // invalid when DejaVu Sans cannot be read
        std::array<double, 256> advances{}; // at the reference size
        std::array<bool, 256> glyphs{};
    };

    const Face &face(ReportFace face) const { return faces_.at(static_cast<std::size_t>(face)); }
    // The advance of one code point at the reference size.
    double unitsFor(const Face &face, char32_t codePoint) const;

    QString family_;
    QString fallbackFamily_;
    std::array<Face, 3> faces_;
};

} // namespace peld
