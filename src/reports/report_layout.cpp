/*
 * Turns a built report into positioned page content: baseline-placed text lines, outlined or
 * filled boxes, and fitted pictures on A4 pages. A private Layout keeps a vertical cursor on the
 * current page, which is always the last one, and starts a new page when a block would pass the
 * body bottom reserved above the footer. layoutReport drives it in reading order: heading lines,
 * hero picture, sections, gallery and notes, then footers last because "Page N of M" needs the
 * final count. A nested Table fixes column widths, wraps every cell up front, then places rows and
 * repeats its header on each continuation page. wrapText is the line breaker for both paragraphs
 * and cells.
 */
#include "reports/report_layout.h"

#include "core/errors.h"
#include "reports/column_widths.h"

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <cmath>

namespace peld {

namespace g = report_geometry;

namespace {

// Sizes are in points; each placed text records one of these specs, and the same spec is used to
// measure it here.
const ReportFont productFont{ReportFace::bold, 11};
const ReportFont titleFont{ReportFace::bold, 18};
const ReportFont filterFont{ReportFace::regular, 9};
const ReportFont headingFont{ReportFace::bold, 11};
const ReportFont headerCellFont{ReportFace::bold, 9};
const ReportFont bodyCellFont{ReportFace::regular, 9};
const ReportFont emptyTextFont{ReportFace::regular, 10};
const ReportFont noteFont{ReportFace::oblique, 8};
const ReportFont footerFont{ReportFace::regular, 8};

// A null image, from an unknown format or corrupt bytes, becomes a UserError rather than an empty
// picture.
QImage decodePicture(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        throw UserError(QStringLiteral("A photo could not be read."));
    return image;
}

// `size` scaled to fit inside `box` without distortion.
QSizeF fitted(const QSizeF &size, const QSizeF &box)
{
    // Scales up as well as down: a 100 by 50 image in the portrait hero box of 531.28 by 210 gets
    // the factor min(5.31, 4.2) and becomes 420 by 210.
    return size.scaled(box, Qt::KeepAspectRatio);
}

// Every placing method moves y_ down on the current page and may call newPage, so items must be
// added in the order they are read.
class Layout {
public:
    Layout(const TextMeasurer &measurer, bool landscape) : m_(measurer)
    {
        // Landscape swaps A4's sides, giving 841.89 wide by 595.28 high.
        size_ = landscape ? QSizeF(g::a4Height, g::a4Width) : QSizeF(g::a4Width, g::a4Height);
        // The body width between the side margins: 595.28 - 64 = 531.28 points in portrait.
        width_ = size_.width() - 2 * g::margin;
        // Body content stops above the footer line and its gap, so footers added at the end never
        // overlap it.
        bodyBottom_ = size_.height() - g::margin - m_.lineHeight(footerFont) - g::footerGap;
        // The first page exists from construction, so page() is valid before anything is placed.
        newPage();
    }

    QSizeF pageSize() const { return size_; }
    QList<ReportPage> &pages() { return pages_; }

    // Also clears sectionOnPage_, which section() reads to decide whether a newPage section must
    // break.
    void newPage()
    {
        pages_.append(ReportPage{});
        y_ = g::margin;
        sectionOnPage_ = false;
    }

    double spaceLeft() const { return bodyBottom_ - y_; }
    // True only while nothing has moved the cursor on this page.
    bool atPageTop() const { return y_ <= g::margin; }

    // Starts a new page unless `height` still fits (or the page is empty anyway).
    void keep(double height)
    {
        // On an empty page the block is placed even if taller than the page, so oversized content
        // cannot start new pages endlessly.
        if (height > spaceLeft() && !atPageTop())
            newPage();
    }

    void gap(double height) { y_ += height; }

    // Wrapped text across the full width, breaking pages between lines.
    void paragraph(const QString &text, const ReportFont &font, double gapAfter)
    {
        const double lh = m_.lineHeight(font);
        // An empty text still gives one empty line, which draws nothing but still advances y_ by
        // one line height.
        for (const QString &line : wrapText(printableText(text, font.face, m_), font, width_, m_)) {
            // Each line is checked on its own, so a long paragraph breaks between lines instead of
            // moving as a whole.
            keep(lh);
            addText(g::margin, line, font);
            y_ += lh;
        }
        y_ += gapAfter;
    }

    void heroPicture(const QImage &image)
    {
        // The box is always 210 points high; the picture is centred vertically in it but starts at
        // the left margin.
        keep(g::heroHeight);
        const QSizeF s = fitted(image.size(), QSizeF(width_, g::heroHeight));
        page().pictures.append({QRectF(QPointF(g::margin, y_ + (g::heroHeight - s.height()) / 2), s), image});
        y_ += g::heroHeight + 12;
    }

    void gallery(const QList<QImage> &images)
    {
        // Keeps the "More photos" heading with at least one row of thumbnails so it never ends a
        // page alone.
        keep(m_.lineHeight(headingFont) + 4 + g::galleryHeight);
        paragraph(QStringLiteral("More photos"), headingFont, 4);
        double x = g::margin;
        for (const QImage &image : images) {
            // A row is full when another 120-point cell would pass the right margin, with 0.01 for
            // rounding. In portrait four fit: the fourth ends at 32 + 3*128 + 120 = 536, a fifth
            // would end at 664, past 563.28.
            if (x + g::galleryWidth > g::margin + width_ + 0.01) {
                x = g::margin;
                y_ += g::galleryHeight + g::galleryGap;
            }
            // Checked after a possible row wrap, so a row that no longer fits goes to a fresh
            // page; no heading is repeated there.
            if (g::galleryHeight > spaceLeft()) {
                newPage();
                x = g::margin;
            }
            const QSizeF s = fitted(image.size(), QSizeF(g::galleryWidth, g::galleryHeight));
            // Each picture is centred in its 120 by 90 cell.
            const QPointF topLeft(x + (g::galleryWidth - s.width()) / 2, y_ + (g::galleryHeight - s.height()) / 2);
            page().pictures.append({QRectF(topLeft, s), image});
            x += g::galleryWidth + g::galleryGap;
        }
        // Closes the last row and leaves 14 points before the notes.
        y_ += g::galleryHeight + 14;
    }

    void section(const ReportSection &section)
    {
        // Only an earlier section on this page forces the break; the title block, hero picture or
        // an empty page do not.
        if (section.newPage && sectionOnPage_)
            newPage();
        // The heading's line plus the 4-point gap that paragraph() adds after it.
        const double headingHeight = section.heading ? m_.lineHeight(headingFont) + 4 : 0;
        if (section.rows.isEmpty()) {
            // The heading is kept with the empty text, so neither is left alone at a page bottom.
            keep(headingHeight + m_.lineHeight(emptyTextFont));
            if (section.heading)
                paragraph(*section.heading, headingFont, 4);
            paragraph(section.emptyText, emptyTextFont, 0);
        } else {
            // Building the table wraps every cell first, so the header height is known before
            // deciding on a page break.
            Table table(*this, section);
            // Heading, header row and one single-line body row must fit together, or the whole
            // section starts on a new page.
            keep(headingHeight + table.headerHeight() + table.oneLineRow());
            if (section.heading)
                paragraph(*section.heading, headingFont, 4);
            table.place();
        }
        sectionOnPage_ = true;
        // 14 points follow every section, whether table or empty text.
        y_ += 14;
    }

    // Must run after all other placement, since total is the final page count.
    void footers(const QString &generated)
    {
        // The footer line's box ends exactly at the bottom margin, one footer gap below
        // bodyBottom_.
        const double baseline = size_.height() - g::margin - m_.lineHeight(footerFont) + m_.ascent(footerFont);
        const QString left = printableText(QStringLiteral("PELD  |  ") + generated, footerFont.face, m_);
        const int total = int(pages_.size());
        for (int i = 0; i < total; ++i) {
            const QString right = QStringLiteral("Page %1 of %2").arg(i + 1).arg(total);
            ReportPage &p = pages_[i];
            p.texts.append({QPointF(g::margin, baseline), left, footerFont});
            // Right-aligned by subtracting the measured advance from the body's right edge.
            p.texts.append({QPointF(g::margin + width_ - m_.advance(right, footerFont), baseline), right, footerFont});
        }
    }

private:
    ReportPage &page() { return pages_.last(); }

    void addText(double x, const QString &line, const ReportFont &font)
    {
        // The baseline is one ascent below the line's top; an empty line places nothing, and the
        // caller still advances y_.
        if (!line.isEmpty())
            page().texts.append({QPointF(x, y_ + m_.ascent(font)), line, font});
    }

    // One table: rows placed one after another, split between lines when a row does not
    // fit, the header repeated at the top of every continuation.
    class Table {
    public:
        // Column positions, widths and all wrapped cells are fixed here; tableTop_ is set later by
        // placeHeader.
        Table(Layout &layout, const ReportSection &section) : l_(layout)
        {
            const int n = int(section.columns.size());
            std::vector<double> weights(std::size_t(n), 1.0);
            // Flex is used only with one weight per column; negative weights clamp to 0, and
            // without flex every column weighs 1.
            if (section.flex && section.flex->size() == n)
                for (int i = 0; i < n; ++i)
                    weights[std::size_t(i)] = std::max(section.flex->at(i), 0);
            // A grid's words (a policy's cover, a company) stay whole where the page has room.
            std::vector<double> least(std::size_t(n), 0.0);
            // For a grid, each column's minimum becomes its longest single word in header or body,
            // passed to columnWidths as the least width.
            if (section.grid) {
                const auto widen = [&](const QStringList &cells, const ReportFont &font) {
                    for (int i = 0; i < n; ++i)
                        least[std::size_t(i)] = std::max(least[std::size_t(i)], longestWord(cells.value(i), font));
                };
                widen(section.columns, headerCellFont);
                for (const QStringList &row : section.rows)
                    widen(row, bodyCellFont);
                // A column kept on one line (a registration) takes its longest cell whole,
                // while every column's least still fits the page.
                std::vector<double> whole = least;
                // Indexes in unbroken outside the columns are ignored.
                for (const int i : section.unbroken)
                    if (i >= 0 && i < n)
                        for (const QStringList &row : section.rows)
                            whole[std::size_t(i)] = std::max(whole[std::size_t(i)], advanceOf(row.value(i), bodyCellFont));
                // Both minima gain the left and right cell insets, 8 points in all.
                for (double &w : least)
                    w += 2 * g::cellInsetX;
                for (double &w : whole)
                    w += 2 * g::cellInsetX;
                // Whole cells are used only if every column's whole width sums within the body;
                // e.g. whole widths totalling 540 exceed 531.28 in portrait, so each column keeps
                // just its longest word.
                if (std::accumulate(whole.begin(), whole.end(), 0.0) <= l_.width_)
                    least = whole;
            }
            // Columns are laid edge to edge from the left margin; lefts_ and widths_ are indexed
            // by column.
            double x = g::margin;
            for (const double w : columnWidths(weights, least, l_.width_)) {
                lefts_.append(x);
                widths_.append(w);
                x += w;
            }
            // Wrapped to each column's width minus insets.
            header_ = wrapRow(section.columns, headerCellFont);
            for (const QStringList &row : section.rows)
                rows_.append(wrapRow(row, bodyCellFont));
        }

        // The header always places all its lines, hence from 0.
        double headerHeight() const { return height(header_, 0, headerCellFont); }
        double oneLineRow() const { return l_.m_.lineHeight(bodyCellFont) + 2 * g::cellInsetY; }

        // For each row, from is its first line not yet placed. The rest goes here if it fits;
        // else, when this page already holds body rows and the rest fits under a repeated header,
        // it moves over whole; else as many lines as fit go here and the rest continues on the
        // next page.
        void place()
        {
            placeHeader();
            const double lh = l_.m_.lineHeight(bodyCellFont);
            for (const QList<QStringList> &row : rows_) {
                int from = 0;
                for (;;) {
                    const double need = height(row, from, bodyCellFont);
                    if (need <= l_.spaceLeft()) {
                        placeRow(row, from, lineCount(row), bodyCellFont, QColor());
                        break;
                    }
                    // True when nothing but the header has been placed on this page, so a new page
                    // would give no more room.
                    const bool freshTable = l_.y_ <= tableTop_;
                    // The room a new page offers below the repeated header.
                    const double freshSpace = l_.bodyBottom_ - g::margin - headerHeight();
                    if (!freshTable && need <= freshSpace) {
                        continuePage();
                        continue;
                    }
                    // Lines that fit inside the row's top and bottom insets; 1e-9 keeps an exact
                    // fit from flooring one short. E.g. 40 points left, line height 10: (40 - 6) /
                    // 10 = 3.4, so 3 lines.
                    const int fit = int(std::floor((l_.spaceLeft() - 2 * g::cellInsetY) / lh + 1e-9));
                    // Not one line fits: under a fresh header the row can never be placed, so
                    // layout fails; otherwise a new page is tried.
                    if (fit < 1) {
                        if (freshTable)
                            throw UserError(QStringLiteral("A table row does not fit on a page."));
                        continuePage();
                        continue;
                    }
                    // The row's remaining lines resume under the header on the next page.
                    placeRow(row, from, from + fit, bodyCellFont, QColor());
                    from += fit;
                    continuePage();
                }
            }
        }

    private:
        // The width of the cell's widest line as printed.
        double advanceOf(const QString &cell, const ReportFont &font) const
        {
            double widest = 0;
            // A cell may hold explicit line breaks; only its widest line counts.
            for (const QString &line : printableText(cell, font.face, l_.m_).split(QLatin1Char('\n')))
                widest = std::max(widest, l_.m_.advance(line, font));
            return widest;
        }

        double longestWord(const QString &cell, const ReportFont &font) const
        {
            double widest = 0;
            const QString text = printableText(cell, font.face, l_.m_);
            // Runs of spaces give empty pieces, which are skipped.
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("[ \n]")), Qt::SkipEmptyParts))
                widest = std::max(widest, l_.m_.advance(word, font));
            return widest;
        }

        QList<QStringList> wrapRow(const QStringList &cells, const ReportFont &font) const
        {
            QList<QStringList> out;
            // Goes by the table's columns, so extra cells are dropped and a missing cell reads as
            // empty, wrapping to one empty line.
            for (int i = 0; i < widths_.size(); ++i) {
                const QString text = printableText(cells.value(i), font.face, l_.m_);
                out.append(wrapText(text, font, widths_[i] - 2 * g::cellInsetX, l_.m_));
            }
            return out;
        }

        static int lineCount(const QList<QStringList> &row)
        {
            // At least one line even when every cell is empty.
            int n = 1;
            for (const QStringList &cell : row)
                n = std::max(n, int(cell.size()));
            return n;
        }

        double height(const QList<QStringList> &row, int from, const ReportFont &font) const
        {
            // Lines from `from` onward plus both insets; e.g. 4 lines, from 1, line height 10: 3 *
            // 10 + 6 = 36.
            return (lineCount(row) - from) * l_.m_.lineHeight(font) + 2 * g::cellInsetY;
        }

        void continuePage()
        {
            l_.newPage();
            placeHeader();
        }

        void placeHeader()
        {
            placeRow(header_, 0, lineCount(header_), headerCellFont,
                     QColor(g::headerGrey, g::headerGrey, g::headerGrey));
            // place() compares y_ with this to tell whether the page holds any body row yet.
            tableTop_ = l_.y_;
        }

        // Lines [from, to) of every cell of the row, as one band of cells.
        void placeRow(const QList<QStringList> &row, int from, int to, const ReportFont &font, const QColor &fill)
        {
            // Every cell in the band gets the same height, so boxes line up; body rows pass an
            // invalid colour, which leaves them unfilled.
            const double lh = l_.m_.lineHeight(font);
            const double h = (to - from) * lh + 2 * g::cellInsetY;
            const double top = l_.y_;
            for (int c = 0; c < row.size(); ++c) {
                l_.page().boxes.append({QRectF(lefts_[c], top, widths_[c], h), fill, true});
                for (int i = from; i < std::min(to, int(row[c].size())); ++i) {
                    // y_ is set per line so addText can place each baseline; it is restored to the
                    // band's bottom after the loop.
                    l_.y_ = top + g::cellInsetY + (i - from) * lh;
                    l_.addText(lefts_[c] + g::cellInsetX, row[c][i], font);
                }
            }
            l_.y_ = top + h;
        }

        Layout &l_;
        QList<double> lefts_;
        QList<double> widths_;
        QList<QStringList> header_;
        QList<QList<QStringList>> rows_;
        double tableTop_ = 0;
    };

    const TextMeasurer &m_;
    QSizeF size_;
    double width_ = 0;
    double bodyBottom_ = 0;
    // The top of the next item on the current page, in points from its top edge.
    double y_ = 0;
    bool sectionOnPage_ = false;
    QList<ReportPage> pages_;
};

} // namespace

QStringList wrapText(const QString &text, const ReportFont &font, double width, const TextMeasurer &measurer)
{
    QStringList lines;
    // The tolerance keeps a line whose width equals the limit up to rounding from breaking.
    const auto fits = [&](const QString &s) { return measurer.advance(s, font) <= width + 1e-6; };
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        qsizetype wordEnd = 0; // where the previous word ended in the paragraph
        for (qsizetype at = 0; at < paragraph.size();) {
            qsizetype start = at;
            // Spaces before a word are skipped; a paragraph of only spaces ends here and gives one
            // empty line.
            while (start < paragraph.size() && paragraph.at(start) == QLatin1Char(' '))
                ++start;
            if (start == paragraph.size())
                break;
            qsizetype end = paragraph.indexOf(QLatin1Char(' '), start);
            if (end < 0)
                end = paragraph.size();
            const QString word = paragraph.mid(start, end - start);
            // Spaces between words stay as written within a line; a break drops them.
            const QString candidate = line.isEmpty() ? word : line + paragraph.mid(wordEnd, start - wordEnd) + word;
            // Lets the next candidate reuse exactly the spaces written between the two words.
            wordEnd = end;
            at = end;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            // An overlong first word leaves line empty, so no empty line is emitted before it.
            if (!line.isEmpty())
                lines.append(line);
            line = word;
            // A word wider than the line: as many characters as fit, at least one.
            while (!fits(line)) {
                // The prefix grows while it fits; n stays at least 1, so the loop always
                // progresses even if one character is wider than the line.
                int n = 1;
                while (n < line.size() && fits(line.left(n + 1)))
                    ++n;
                // A piece never ends between a surrogate pair: step back one unit, or take the
                // whole pair when it alone starts the line.
                if (n < line.size() && line.at(n - 1).isHighSurrogate())
                    n = n > 1 ? n - 1 : n + 1;
                lines.append(line.left(n));
                // The remainder is split again until it fits, then stays as the current line so
                // later words can join it.
                line = line.mid(n);
            }
        }
        // Each paragraph ends with its current line even if empty, so consecutive newlines give
        // empty lines.
        lines.append(line);
    }
    return lines;
}

ReportPages layoutReport(const ReportData &data, const TextMeasurer &measurer, const std::optional<QByteArray> &heroPhoto,
                         const QList<QByteArray> &galleryPhotos)
{
    // Decode first: a picture that cannot be read fails before any work is done.
    std::optional<QImage> hero;
    if (heroPhoto)
        hero = decodePicture(*heroPhoto);
    QList<QImage> gallery;
    for (const QByteArray &bytes : galleryPhotos)
        gallery.append(decodePicture(bytes));

    Layout layout(measurer, data.landscape);
    // Product name, title and filter line, with gaps of 4, 2 and 12 points after them.
    layout.paragraph(QStringLiteral("PELD"), productFont, 4);
    layout.paragraph(data.title, titleFont, 2);
    layout.paragraph(data.subtitle, filterFont, 12);
    if (hero)
        layout.heroPicture(*hero);
    for (const ReportSection &section : data.sections)
        layout.section(section);
    if (!gallery.isEmpty())
        layout.gallery(gallery);
    // Notes follow the gallery, each with a 2-point gap after it.
    for (const QString &note : data.notes)
        layout.paragraph(note, noteFont, 2);
    layout.footers(data.generated);

    ReportPages out;
    // The title passes through printableText with the regular face before it is used.
    out.title = QStringLiteral("PELD - ") + printableText(data.title, ReportFace::regular, measurer);
    out.pageSize = layout.pageSize();
    out.landscape = data.landscape;
    // The pages are moved out of the layout, which ends with this call.
    out.pages = std::move(layout.pages());
    return out;
}

} // namespace peld
