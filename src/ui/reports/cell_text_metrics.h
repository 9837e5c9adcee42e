#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QStringView>

#include <vector>

namespace peld {

// Widths and line breaks of table cell texts in one font, from the advance of each
// character measured once and kept: a long report is laid out in a few milliseconds
// instead of shaping every cell. Kerning is left out of the sums, so a measured width can
// differ from the drawn text by a pixel; cells leave room for that in their padding.
class CellTextMetrics {
public:
    explicit CellTextMetrics(const QFont &font);

    const QFont &font() const { return font_; }
    qreal ascent() const { return metrics_.ascent(); }
    qreal lineSpacing() const { return metrics_.lineSpacing(); }

    // The width of the text's widest line (lines end at "\n").
    qreal width(QStringView text) const;

    // The lines the text breaks into within `width`: at spaces (which a break drops), a
    // word wider than a line between characters, and at every "\n".
    QList<QStringView> lines(QStringView text, qreal width) const;
    // How many lines that is, without making them when the text fits on one.
    qsizetype lineCount(QStringView text, qreal width) const;

private:
    qreal advance(QStringView text, qsizetype &at) const;

    QFont font_;
    QFontMetricsF metrics_;
    mutable std::vector<float> advances_; // by UTF-16 unit; negative until measured
};

} // namespace peld
