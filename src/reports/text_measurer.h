#pragma once

#include "reports/report_page.h"

#include <QString>

namespace peld {

// Measures text for the report layout; all lengths in points.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    virtual double advance(const QString &text, const ReportFont &font) const = 0;
    // From the top of a line to its baseline.
    virtual double ascent(const ReportFont &font) const = 0;
    // From one line's top to the next one's.
    virtual double lineHeight(const ReportFont &font) const = 0;
    // Whether the face has a glyph for the code point.
    virtual bool hasGlyph(char32_t codePoint, ReportFace face) const = 0;
};

// The text with every code point the face lacks replaced by one "?" (a surrogate pair
// counts as one code point). Tabs and carriage returns become spaces; line breaks stay;
// direction isolates (U+2066 to U+2069) and the direction marks (U+200E, U+200F) stay:
// they draw nothing and keep record text from turning the words round it, as on screen.
QString printableText(const QString &text, ReportFace face, const TextMeasurer &measurer);

constexpr bool isInvisibleDirectionMark(char32_t c) { return (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F; }

} // namespace peld
