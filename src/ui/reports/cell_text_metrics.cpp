#include "ui/reports/cell_text_metrics.h"

#include <algorithm>

namespace peld {

CellTextMetrics::CellTextMetrics(const QFont &font) : font_(font), metrics_(font) {}

// The advance of the character at `at`, which moves past it (both halves of a pair).
qreal CellTextMetrics::advance(QStringView text, qsizetype &at) const
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        const qreal pair = metrics_.horizontalAdvance(text.mid(at, 2).toString());
        at += 2;
        return pair;
    }
    ++at;
    const char16_t unit = c.unicode();
    if (advances_.empty())
        advances_.assign(0x10000, -1.0f);
    float &kept = advances_[unit];
    if (kept < 0)
        kept = float(metrics_.horizontalAdvance(c));
    return kept;
}

qreal CellTextMetrics::width(QStringView text) const
{
    qreal widest = 0;
    qreal line = 0;
    for (qsizetype at = 0; at < text.size();) {
        if (text.at(at) == QLatin1Char('\n')) {
            widest = std::max(widest, line);
            line = 0;
            ++at;
            continue;
        }
        line += advance(text, at);
    }
    return std::max(widest, line);
}

qsizetype CellTextMetrics::lineCount(QStringView text, qreal maxWidth) const
{
    if (!text.contains(QLatin1Char('\n')) && width(text) <= maxWidth)
        return 1;
    return lines(text, maxWidth).size();
}

QList<QStringView> CellTextMetrics::lines(QStringView text, qreal maxWidth) const
{
    QList<QStringView> out;
    const auto space = QLatin1Char(' ');
    qsizetype paragraphStart = 0;
    while (paragraphStart <= text.size()) {
        qsizetype paragraphEnd = text.indexOf(QLatin1Char('\n'), paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = text.size();
        const QStringView paragraph = text.mid(paragraphStart, paragraphEnd - paragraphStart);
        qsizetype lineStart = -1; // none yet on this line
        qsizetype lineEnd = 0;    // after the line's last word
        qreal lineWidth = 0;
        qsizetype at = 0;
        while (at < paragraph.size()) {
            // The spaces before the next word, then the word.
            qreal gap = 0;
            while (at < paragraph.size() && paragraph.at(at) == space)
                gap += advance(paragraph, at);
            if (at >= paragraph.size())
                break;
            const qsizetype wordStart = at;
            qreal word = 0;
            while (at < paragraph.size() && paragraph.at(at) != space)
                word += advance(paragraph, at);
            if (lineStart >= 0 && lineWidth + gap + word <= maxWidth) {
                lineWidth += gap + word;
                lineEnd = at;
                continue;
            }
            if (lineStart >= 0)
                out.append(paragraph.mid(lineStart, lineEnd - lineStart));
            lineStart = wordStart;
            lineEnd = at;
            lineWidth = word;
            // A word wider than a line: as many characters as fit, at least one.
            while (lineWidth > maxWidth && lineEnd - lineStart > 1) {
                qsizetype cut = lineStart;
                qreal used = 0;
                while (cut < lineEnd) {
                    qsizetype next = cut;
                    const qreal a = advance(paragraph, next);
                    if (used + a > maxWidth && cut > lineStart)
                        break;
                    used += a;
                    cut = next;
                }
                if (cut >= lineEnd)
                    break;
                out.append(paragraph.mid(lineStart, cut - lineStart));
                lineStart = cut;
                lineWidth = width(paragraph.mid(lineStart, lineEnd - lineStart));
            }
        }
        out.append(lineStart >= 0 ? paragraph.mid(lineStart, lineEnd - lineStart) : QStringView());
        paragraphStart = paragraphEnd + 1;
    }
    return out;
}

} // namespace peld
