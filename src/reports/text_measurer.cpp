#include "reports/text_measurer.h"

#include <algorithm>

namespace peld {

QString printableText(const QString &text, ReportFace face, const TextMeasurer &measurer)
{
    // Most texts print as they are: then they are not copied.
    const bool asItIs = std::all_of(text.begin(), text.end(), [&](QChar c) {
        return !c.isSurrogate() && c != u'\t' && c != u'\r' &&
               (c == u'\n' || isInvisibleDirectionMark(c.unicode()) || measurer.hasGlyph(c.unicode(), face));
    });
    if (asItIs)
        return text;
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isInvisibleDirectionMark(c))
            out += QChar(char16_t(c)); // kept beside record text (core/bidi_text.h), as on screen
        else if (c == U'\t' || c == U'\r')
            out += QLatin1Char(' ');
        else if (c == U'\n')
            out += QLatin1Char('\n');
        else if (measurer.hasGlyph(c, face))
            out += QString::fromUcs4(&c, 1);
        else
            out += QLatin1Char('?');
    }
    return out;
}

} // namespace peld
