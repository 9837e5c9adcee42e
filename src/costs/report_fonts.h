#pragma once

#include "costs/text_measurer.h"

#include <QFont>
#include <QRawFont>

#include <array>

namespace peld {

// The font the report PDFs embed: Liberation Sans, which has Helvetica's metrics, from
// the application's resources. Usable from any thread once made.
class ReportFonts final : public TextMeasurer {
public:
    // Loads the three faces (registering them with the font database once per process);
    // throws UserError when the bundled font cannot be read.
    ReportFonts();

    // The font to paint with, sized in pixels so that one unit of a painter laid out in
    // points is one point.
    QFont font(const ReportFont &font) const;

    double advance(const QString &text, const ReportFont &font) const override;
    double ascent(const ReportFont &font) const override;
    double lineHeight(const ReportFont &font) const override;
    bool hasGlyph(char32_t codePoint, ReportFace face) const override;

private:
    const QRawFont &raw(ReportFace face) const { return raw_.at(static_cast<std::size_t>(face)); }

    QString family_;
    std::array<QRawFont, 3> raw_;
};

} // namespace peld
