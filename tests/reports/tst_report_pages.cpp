// The printed report: its pages laid out through a fixed-advance measurer, and the PDF
// read back with poppler.

#include "core/errors.h"
#include "reports/report_builder.h"
#include "reports/report_fonts.h"
#include "reports/column_widths.h"
#include "reports/report_layout.h"
#include "reports/report_pdf.h"
#include "support/sample_records.h"
#include "support/poppler.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtTest>

using namespace peld;
using namespace peld::test;

namespace {

namespace g = report_geometry;

// Every character is half its font size wide; lines are 1.2 sizes apart. Code points
// beyond the Basic Multilingual Plane have no glyph.
class FixedMeasurer final : public TextMeasurer {
public:
    double advance(const QString &text, const ReportFont &font) const override
    {
        // Counts code points, not UTF-16 units, so a character outside the Basic Multilingual
        // Plane counts once. For example, "abc" at size 10 is 3 * 10 / 2 = 15 wide.
        return double(text.toUcs4().size()) * font.size / 2;
    }
    // The summary test relies on this ratio: a size-11 first text has its baseline 11 * 0.8 = 8.8
    // below the top margin.
    double ascent(const ReportFont &font) const override { return font.size * 0.8; }
    // At size 8 this gives 9.6. The table test uses that figure for the one footer line it keeps
    // clear at the page bottom.
    double lineHeight(const ReportFont &font) const override { return font.size * 1.2; }
    // The face is ignored, so all three faces have the same glyph coverage.
    bool hasGlyph(char32_t c, ReportFace) const override { return c < 0x10000; }
};

// Builds a two-column table with weights 1 and 3 and `rows` rows, each labelled "row <i>" and
// carrying `note`. The empty text is what the layout prints when `rows` is 0.
ReportSection table(const QString &heading, int rows, const QString &note = QStringLiteral("ok"))
{
    ReportSection s;
    s.heading = heading;
    s.columns = {QStringLiteral("Date"), QStringLiteral("Notes")};
    s.flex = QList<int>{1, 3};
    for (int i = 0; i < rows; ++i)
        s.rows.append({QStringLiteral("row %1").arg(i), note});
    s.emptyText = QStringLiteral("Nothing here.");
    return s;
}

// Gives the sections a fixed title, subtitle and generated line. The footer checks in the tests
// match against that generated line.
ReportData report(QList<ReportSection> sections)
{
    ReportData d;
    d.title = QStringLiteral("Service history");
    d.subtitle = QStringLiteral("All vehicles");
    d.generated = QStringLiteral("Generated 14 Dec 2026 09:05");
    d.sections = std::move(sections);
    return d;
}

// Returns every text on the page in layout order, the footer included.
QStringList texts(const ReportPage &page)
{
    QStringList out;
    for (const PageText &t : page.texts)
        out.append(t.text);
    return out;
}

// The texts of the page's body, in the order laid out (the footer left out).
QStringList bodyTexts(const ReportPage &page)
{
    QStringList out = texts(page);
    // Footer lines are recognised only by their prefixes: the generated line after "PELD  |" (two
    // spaces), and the page number. Any body text that began with "Page " would be dropped as
    // well.
    out.removeIf([](const QString &t) { return t.startsWith(QStringLiteral("PELD  |")) || t.startsWith("Page "); });
    return out;
}

// Returns a solid-colour PNG of the given size, as encoded bytes. This is the form in which
// layoutReport takes both the hero and the gallery pictures.
QByteArray picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pages painted on a PDF writer set up as a printer would be: its paper, its own
// margins (points, all round) and resolution.
QByteArray paintedOn(const ReportPages &pages, QPageSize::PageSizeId paper, double margins, int resolution,
                     const ReportFonts &fonts)
{
    // With no byte array given, the buffer writes into one it holds itself, which buffer.data()
    // returns afterwards.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is gone before buffer.data() is read at the
        // end.
        QPdfWriter writer(&buffer);
        // The resolution is in dots per inch. The margin test paints at 720 and still expects
        // every word within 0.05 pt of the plain PDF.
        writer.setResolution(resolution);
        // These margins belong to the sheet, not the report. The pages carry their own margins and
        // are expected to land unmoved (A4) or scaled to fit (other paper).
        writer.setPageLayout(QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                                         QMarginsF(margins, margins, margins, margins), QPageLayout::Point));
        paintReportPages(pages, writer, fonts);
    }
    return buffer.data();
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT

private Q_SLOTS:

    void summariesStartPagesAndNumberThem();
    void longTableRepeatsItsHeader();
    void tallRowSplitsBetweenLines();
    void emptySectionPrintsItsText();
    void landscapeOnlyForTheWideKinds_data();
    void landscapeOnlyForTheWideKinds();
    void picturesOnlyWhenGiven();
    void unreadablePictureFails();
    void wrapKeepsEveryCharacter_data();
    void wrapKeepsEveryCharacter();
    void missingGlyphsBecomeQuestionMarks();
    void isolatesPrintNothing();
    void columnWidthsKeepWordsWhole_data();
    void columnWidthsKeepWordsWhole();
    void gridBreaksOnlyWordsTooWideForThePage_data();
    void gridBreaksOnlyWordsTooWideForThePage();

    void pdfReadsBack();
    void everyScriptPrintsAsTyped_data();
    void everyScriptPrintsAsTyped();
    void pdfLandscape();
    void otherPaperScalesToFit();
    void sheetMarginsMoveNothing();
};

// Three vehicles give three summary sections, each on its own page. Every page carries the footer
// "Page <n> of 3" and the generated line.
void TestReportPages::summariesStartPagesAndNumberThem()
{
    const std::vector<Vehicle> vehicles{costVehicle("a", "Audi", "A3"), costVehicle("b", "BMW", "X1"),
                                        costVehicle("c", "Citroen", "C1")};
    const ReportData data = buildReport(ReportKind::summary, vehicles, true, std::nullopt, SystemClock::instance());
    QCOMPARE(data.sections.size(), 3);
    const ReportPages pages = layoutReport(data, FixedMeasurer());
    QCOMPARE(pages.pages.size(), 3);
    // Summaries are portrait A4, width before height.
    QCOMPARE(pages.pageSize, QSizeF(g::a4Width, g::a4Height));
    QCOMPARE(pages.title, QStringLiteral("PELD - Vehicle summary"));
    for (int i = 0; i < 3; ++i) {
        const ReportPage &page = pages.pages.at(i);
        const QStringList all = texts(page);
        // Pages are numbered from 1, so index i is page i + 1.
        QVERIFY2(all.contains(QStringLiteral("Page %1 of 3").arg(i + 1)), qPrintable(all.join('|')));
        QVERIFY(all.contains(QStringLiteral("PELD  |  ") + data.generated));
        const QStringList body = bodyTexts(page);
        QVERIFY2(body.contains(*data.sections.at(i).heading), qPrintable(body.join('|')));
        // The first page is skipped here because the report's title and subtitle come before its
        // first section.
        if (i > 0) {
            // The section is the first thing on its page, at the top margin.
            QCOMPARE(body.first(), *data.sections.at(i).heading);
            // The first text's baseline lies one ascent below the top margin: margin + 11 * 0.8.
            QCOMPARE(page.texts.first().baseline.y(), g::margin + 11 * 0.8);
        }
    }
    // The report title "PELD - Vehicle summary" is laid out as two separate texts, "PELD" and then
    // "Vehicle summary".
    QCOMPARE(bodyTexts(pages.pages.first()).mid(0, 2), (QStringList{"PELD", "Vehicle summary"}));
}

void TestReportPages::longTableRepeatsItsHeader()
{
    // 150 rows cannot fit on one A4 page, so the table runs over at least three pages.
    const ReportPages pages = layoutReport(report({table(QStringLiteral("History"), 150)}), FixedMeasurer());
    QVERIFY(pages.pages.size() >= 3);
    int rowsSeen = 0;
    for (const ReportPage &page : pages.pages) {
        // Every page starts its part of the table with the shaded header row.
        QVERIFY(!page.boxes.isEmpty());
        // The first box on each page is the header row's grey fill. This shows the header is
        // redrawn after every page break.
        QCOMPARE(page.boxes.first().fill, QColor(g::headerGrey, g::headerGrey, g::headerGrey));
        QVERIFY(texts(page).contains(QStringLiteral("Date")));
        for (const PageBox &box : page.boxes)
            QVERIFY(box.rect.bottom() <= g::a4Height - g::margin - 8 * 1.2 - g::footerGap + 1e-6);
        // Only texts that are exactly "row N" are counted. A total of 150 across all pages means
        // no row is lost or printed twice at a break.
        rowsSeen += int(texts(page).filter(QRegularExpression("^row \\d+$")).size());
    }
    QCOMPARE(rowsSeen, 150);
}

void TestReportPages::tallRowSplitsBetweenLines()
{
    QString note;
    // Repeats a 41-character sentence until it passes 3000 characters, so the single cell is far
    // taller than a page.
    while (note.size() < 3000)
        note += QStringLiteral("Replaced the timing belt and water pump. ");
    // Cuts to exactly 3000 characters, which may end the note partway through a word.
    note.truncate(3000);
    // A narrow notes column, as in a wide service history.
    ReportSection section = table(QStringLiteral("History"), 1, note);
    // With weights 4 and 1, the notes column gets only a fifth of the flexible width, so the note
    // wraps onto many lines.
    section.flex = QList<int>{4, 1};
    const ReportPages pages = layoutReport(report({section}), FixedMeasurer());
    QVERIFY2(pages.pages.size() >= 2, "the note is taller than a page");
    QString printed;
    for (const ReportPage &page : pages.pages) {
        QCOMPARE(page.boxes.first().fill, QColor(g::headerGrey, g::headerGrey, g::headerGrey));
        // Collecting starts at the note's first line. From then on every body text is taken as
        // note text except the repeated "Date" and "Notes" header cells.
        for (const QString &t : bodyTexts(page))
            if (t.startsWith(QStringLiteral("Replaced")) || (!printed.isEmpty() && t != "Date" && t != "Notes"))
                printed += (printed.isEmpty() ? "" : " ") + t;
    }
    // simplified() collapses the single spaces added here and the spaces dropped at line ends.
    // What remains must match the note exactly: no word may be lost or repeated across the page
    // break.
    QCOMPARE(printed.simplified(), note.simplified());
}

void TestReportPages::emptySectionPrintsItsText()
{
    // With zero rows the section prints its empty text instead of a table.
    const ReportPages pages = layoutReport(report({table(QStringLiteral("History"), 0)}), FixedMeasurer());
    QCOMPARE(pages.pages.size(), 1);
    const ReportPage &page = pages.pages.first();
    // No boxes means not even a header row is drawn for an empty table.
    QVERIFY(page.boxes.isEmpty());
    const auto it = std::find_if(page.texts.begin(), page.texts.end(),
                                 [](const PageText &t) { return t.text == QStringLiteral("Nothing here."); });
    QVERIFY(it != page.texts.end());
    // The empty text is printed in the regular face at size 10.
    QCOMPARE(it->font, (ReportFont{ReportFace::regular, 10}));
    QVERIFY(!texts(page).contains(QStringLiteral("Date")));
}

void TestReportPages::landscapeOnlyForTheWideKinds_data()
{
    // Adds one row per report kind, named by its title. Only running costs and insurance details
    // expect landscape.
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<bool>("landscape");
    for (ReportKind kind : allReportKinds)
        QTest::newRow(qPrintable(reportKindTitle(kind))) << kind
                                                        << (kind == ReportKind::runningCosts ||
                                                            kind == ReportKind::insuranceDetails);
}

void TestReportPages::landscapeOnlyForTheWideKinds()
{
    QFETCH(ReportKind, kind);
    QFETCH(bool, landscape);
    const std::vector<Vehicle> vehicles{costVehicle("a", "Audi", "A3")};
    const ReportPages pages = layoutReport(buildReport(kind, vehicles, true, std::nullopt, SystemClock::instance()), FixedMeasurer());
    QCOMPARE(pages.landscape, landscape);
    // Landscape swaps the A4 sides, so the width becomes the longer one.
    QCOMPARE(pages.pageSize, landscape ? QSizeF(g::a4Height, g::a4Width) : QSizeF(g::a4Width, g::a4Height));
}

void TestReportPages::picturesOnlyWhenGiven()
{
    const ReportData data = report({table(QStringLiteral("History"), 2)});
    const ReportPages plain = layoutReport(data, FixedMeasurer());
    // Without a hero or gallery, no picture is placed and there is no gallery heading.
    QVERIFY(plain.pages.first().pictures.isEmpty());
    QVERIFY(!texts(plain.pages.first()).contains(QStringLiteral("More photos")));

    QList<QByteArray> gallery;
    // Seven 400 x 300 gallery pictures plus a 900 x 300 hero make the eight pictures counted
    // below.
    for (int i = 0; i < 7; ++i)
        gallery.append(picture(400, 300));
    const ReportPages withPhotos = layoutReport(data, FixedMeasurer(), picture(900, 300), gallery);
    QList<PagePicture> all;
    for (const ReportPage &page : withPhotos.pages)
        all += page.pictures;
    QCOMPARE(all.size(), 8);
    // The hero fills the text width (the band is 210 high) against the left margin.
    QCOMPARE(all.first().rect.left(), g::margin);
    QCOMPARE(all.first().rect.width(), g::a4Width - 2 * g::margin);
    // The 900 x 300 hero is 3:1. Fitting the text width may leave it lower than the band, never
    // higher.
    QVERIFY(all.first().rect.height() <= g::heroHeight);
    // Gallery boxes: 120 x 90, four to a line on a portrait page.
    for (int i = 1; i < all.size(); ++i) {
        // Each picture keeps within its gallery box. The 1e-6 allows for the scaled sides landing
        // a hair over.
        QVERIFY(all.at(i).rect.width() <= g::galleryWidth + 1e-6);
        QVERIFY(all.at(i).rect.height() <= g::galleryHeight + 1e-6);
    }
    // Gallery pictures are indices 1 to 7. Pictures 1 and 4 sharing a top means the first four
    // share a line.
    QCOMPARE(all.at(1).rect.top(), all.at(4).rect.top());
    // The fifth gallery picture starts below the first line, so a line holds no more than four.
    QVERIFY(all.at(5).rect.top() > all.at(4).rect.bottom());
    // The gallery heading comes with the photos and ends up on the last page.
    QVERIFY(texts(withPhotos.pages.last()).contains(QStringLiteral("More photos")));
}

void TestReportPages::unreadablePictureFails()
{
    // An empty report is enough here, since only the picture bytes are under test.
    const ReportData data = report({});
    // Hero bytes that do not decode as an image make layout throw UserError.
    QVERIFY_THROWS_EXCEPTION(UserError, layoutReport(data, FixedMeasurer(), QByteArray("not a picture")));
    // A single bad gallery entry is enough to fail, even when another entry decodes.
    QVERIFY_THROWS_EXCEPTION(UserError,
                             layoutReport(data, FixedMeasurer(), std::nullopt, {picture(10, 10), QByteArray("x")}));
}

void TestReportPages::wrapKeepsEveryCharacter_data()
{
    // Each row gives a text and a width that forces more than one line. At size 9 each character
    // is 4.5 wide.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    // Width 40 holds 8 characters (40 / 4.5 = 8.9), so the words are spread over several lines.
    QTest::newRow("words") << QStringLiteral("one two three four five six") << 40.0;
    // Width 45 holds exactly 10 characters, so the 200-character word must be broken mid-word.
    QTest::newRow("one long word") << QString(200, QLatin1Char('x')) << 45.0;
    QTest::newRow("line breaks") << QStringLiteral("first\nsecond line here") << 60.0;
    // Width 100 holds 22 characters. "Audi A3  -  AB12 CDE" is 20, so the first line can keep its
    // double-spaced separator.
    QTest::newRow("double spaces") << QStringLiteral("Audi A3  -  AB12 CDE and more words") << 100.0;
}

void TestReportPages::wrapKeepsEveryCharacter()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    const FixedMeasurer m;
    const ReportFont font{ReportFace::regular, 9};
    const QStringList lines = wrapText(text, font, width, m);
    QVERIFY(lines.size() > 1);
    for (const QString &line : lines)
        QVERIFY2(m.advance(line, font) <= width, qPrintable(line));
    if (text.contains(QStringLiteral("  -  ")))
        QVERIFY2(lines.first().contains(QStringLiteral("  -  ")), qPrintable(lines.first()));
    QString joined = lines.join(QLatin1Char(' '));
    QString expected = text;
    // Spaces and newlines are removed from both sides before comparing. This checks that every
    // other character comes back once and in order, wherever the breaks fell.
    QCOMPARE(joined.remove(' ').remove('\n'), expected.remove(' ').remove('\n'));
}

void TestReportPages::missingGlyphsBecomeQuestionMarks()
{
    // Real fonts are used here, not the fixed measurer, so the glyph coverage is that of the
    // fonts.
    const ReportFonts fonts;
    QCOMPARE(printableText(QStringLiteral("€12.50 café £3"), ReportFace::regular, fonts),
             QStringLiteral("€12.50 café £3"));
    // A character outside the first plane becomes a single '?', not one per UTF-16 unit.
    QCOMPARE(printableText(QStringLiteral("ok \U0001F697 done"), ReportFace::bold, fonts), QStringLiteral("ok ? done"));
    // In the oblique face each of the two uncovered characters becomes its own '?'.
    QCOMPARE(printableText(QStringLiteral("日本"), ReportFace::oblique, fonts), QStringLiteral("??"));
}

void TestReportPages::pdfReadsBack()
{
    ReportData data = report({table(QStringLiteral("First section"), 2), table(QStringLiteral("Second section"), 1),
                              table(QStringLiteral("Third section"), 1)});
    data.title = QStringLiteral("Service history for Renée");
    // Forcing the second and third sections onto new pages makes three pages in all.
    data.sections[1].newPage = true;
    data.sections[2].newPage = true;
    // Puts a euro sign and an accented letter into a table cell. The check at the end looks for
    // them unsubstituted in the PDF text.
    data.sections[1].rows[0][1] = QStringLiteral("€12.50 at the café");
    data.notes = {QStringLiteral("Information is as recorded by the owner.")};
    const ReportFonts fonts;
    // This layout uses the real fonts as the measurer, the same fonts that then write the PDF.
    const QByteArray pdf = writeReportPdf(layoutReport(data, fonts), fonts);
    QVERIFY(pdf.startsWith("%PDF"));

    const QString info = poppler(QStringLiteral("pdfinfo"), {}, pdf);
    QCOMPARE(infoField(info, "Pages"), QStringLiteral("3"));
    // The PDF's metadata title is the report title with "PELD - " in front, accented letter
    // intact.
    QCOMPARE(infoField(info, "Title"), QStringLiteral("PELD - Service history for Renée"));
    QVERIFY2(infoField(info, "Page size").contains(QStringLiteral("(A4)")), qPrintable(info));
    // The page size must begin with 595, the width of A4 in points.
    QVERIFY2(infoField(info, "Page size").startsWith(QStringLiteral("595")), qPrintable(info));

    const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf);
    QStringList order{"PELD", "Service history for Renée", "First section", "row 0", "Page 1 of 3",
                      "Second section", "€12.50 at the café", "Page 2 of 3", "Third section",
                      "Information is as recorded by the owner.", "Page 3 of 3"};
    // Each search starts just past the previous match. The pieces must therefore appear in this
    // order and without overlapping.
    qsizetype at = 0;
    for (const QString &piece : order) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("\"%1\" not found in order in:\n%2").arg(piece, text)));
        at = found + piece.size();
    }
    // The euro sign must not have been replaced by a question mark anywhere.
    QVERIFY(!text.contains(QStringLiteral("?12.50")));
}

void TestReportPages::everyScriptPrintsAsTyped_data()
{
    // Each row is a text as typed, what a viewer copies back, and whether the fallback font must
    // be embedded for it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("copied"); // what a viewer copies from the page
    QTest::addColumn<bool>("fallback");  // whether Liberation Sans lacks some of it
    QTest::newRow("Arabic") << QStringLiteral("تويوتا كورولا") << QStringLiteral("تويوتا كورولا") << true;
    QTest::newRow("Arabic after Latin") << QStringLiteral("Toyota تويوتا") << QStringLiteral("Toyota تويوتا") << true;
    QTest::newRow("Greek") << QStringLiteral("Φίατ Πούντο") << QStringLiteral("Φίατ Πούντο") << false;
    QTest::newRow("Cyrillic") << QStringLiteral("Лада Нива") << QStringLiteral("Лада Нива") << false;
    QTest::newRow("Hebrew") << QStringLiteral("טויוטה קורולה") << QStringLiteral("טויוטה קורולה") << false;
    QTest::newRow("a snowman") << QStringLiteral("Winter tyres ☃") << QStringLiteral("Winter tyres ☃") << true;
    // Drawn (its room is kept between the words), though Qt's PDF writer maps only the
    // characters of the first plane back to text.
    QTest::newRow("an emoji") << QStringLiteral("Sold 😀 happy") << QStringLiteral("Sold happy") << true;
}

// A record written in any of these prints as typed, read back from the PDF in the order
// written; what Liberation Sans lacks comes from DejaVu Sans, both embedded (only the
// glyphs printed: the whole of DejaVu Sans alone is over 300 kB even compressed).
void TestReportPages::everyScriptPrintsAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, copied);
    QFETCH(bool, fallback);
    const ReportFonts fonts;
    for (const ReportFace face : {ReportFace::regular, ReportFace::bold, ReportFace::oblique})
        QCOMPARE(printableText(typed, face, fonts), typed);
    ReportData data = report({table(QStringLiteral("History"), 1, typed)});
    const QByteArray pdf = writeReportPdf(layoutReport(data, fonts), fonts);
    // The embedded font data must keep the whole PDF under 100000 bytes.
    QVERIFY2(pdf.size() < 100000, qPrintable(QString::number(pdf.size())));

    // Read as a viewer copies it: Arabic's joined letter forms are its letters, and the
    // direction marks the reader puts round a run of it print nothing.
    QString text = poppler(QStringLiteral("pdftotext"), {}, pdf).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    // A '?' anywhere would mean some character was replaced.
    QVERIFY(!text.contains(QLatin1Char('?')));
    if (copied == typed) {
        // simplified() joins the lines and spacing that pdftotext puts out.
        QVERIFY2(text.simplified().contains(typed), qPrintable(text));
    } else {
        // The words either side of what is not copied stand as far apart as it is wide.
        const QList<PdfWord> words = pdfWords(pdf).words.first();
        // For "Sold happy" the parts are "Sold" and "happy". The emoji between them is drawn but
        // not copied.
        const QStringList parts = copied.split(QLatin1Char(' '));
        const auto word = [&words](const QString &t) {
            return std::find_if(words.begin(), words.end(), [&t](const PdfWord &w) { return w.text == t; });
        };
        QVERIFY(word(parts.first()) != words.end() && word(parts.last()) != words.end());
        // The gap is the white space from the end of the first word to the start of the last.
        const double gap = word(parts.last())->xMin - word(parts.first())->xMax;
        // Measures the part of the typed text that the copied text lacks, plus one space. For
        // "Sold 😀 happy" that is 13 - 10 + 1 = 4 UTF-16 units from index 4: space, emoji (two
        // units), space.
        const double drawn = fonts.advance(typed.mid(parts.first().size(), typed.size() - copied.size() + 1),
                                           ReportFont{ReportFace::regular, 9}); // a table cell's
        // Allows 10% slack between the measured advance and what pdftotext reports.
        QVERIFY2(gap >= drawn * 0.9, qPrintable(QStringLiteral("%1 < %2").arg(gap).arg(drawn)));
    }

    const QString list = poppler(QStringLiteral("pdffonts"), {}, pdf);
    // mid(2) skips pdffonts' column titles and the rule beneath them.
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!lines.isEmpty(), qPrintable(list));
    bool dejaVu = false;
    for (const QString &line : lines) {
        // name, type, encoding, then "emb sub uni": embedded, with its map back to text
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        QVERIFY2(columns.size() >= 7, qPrintable(line));
        const QString name = columns.first();
        // Only the two expected families may appear among the fonts.
        QVERIFY2(name.contains(QLatin1String("Liberation")) || name.contains(QLatin1String("DejaVu")), qPrintable(line));
        QVERIFY2(columns.at(columns.size() - 5) == QLatin1String("yes") && columns.at(columns.size() - 3) == QLatin1String("yes"),
                 qPrintable(line));
        dejaVu = dejaVu || name.contains(QLatin1String("DejaVu"));
    }
    // DejaVu must be embedded exactly when the text needs the fallback, and not otherwise.
    QCOMPARE(dejaVu, fallback);
}

void TestReportPages::pdfLandscape()
{
    ReportData data = report({table(QStringLiteral("Policies"), 3)});
    data.landscape = true;
    const ReportFonts fonts;
    const QString info = poppler(QStringLiteral("pdfinfo"), {}, writeReportPdf(layoutReport(data, fonts), fonts));
    // 842 x 595 is A4 turned on its side, in points.
    QVERIFY2(infoField(info, "Page size").startsWith(QStringLiteral("842 x 595")), qPrintable(info));
}

void TestReportPages::otherPaperScalesToFit()
{
    // US Letter is shorter than A4: the footer must still be on the sheet.
    const ReportFonts fonts;
    const ReportPages pages = layoutReport(report({table(QStringLiteral("History"), 3)}), fonts);
    // US Letter is 612 x 792 points, here with 18 pt sheet margins at 300 dpi.
    const QByteArray pdf = paintedOn(pages, QPageSize::Letter, 18, 300, fonts);
    const QString bbox = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, pdf);
    // The only "of" on this page is in the footer's "Page 1 of 3", so its box gives the footer's
    // position.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                 "yMax=\"([0-9.]+)\">of</word>"));
    const QRegularExpressionMatch m = word.match(bbox);
    QVERIFY2(m.hasMatch(), qPrintable(bbox.left(2000)));
    // The bottom of the footer word must lie above the sheet's bottom margin: 792 - 18.
    QVERIFY2(m.captured(4).toDouble() <= 792 - 18, qPrintable(m.captured(0)));
    // Its right edge must lie inside the right margin: 612 - 18.
    QVERIFY2(m.captured(3).toDouble() <= 612 - 18, qPrintable(m.captured(0)));
}

void TestReportPages::sheetMarginsMoveNothing()
{
    // A printer's page layout keeps its own margins (here 20 pt all round): the pages,
    // which carry theirs, land where the report writer puts them, unscaled.
    const ReportFonts fonts;
    const ReportPages pages = layoutReport(report({table(QStringLiteral("History"), 3)}), fonts);
    // Paints onto A4 with 20 pt sheet margins at 720 dpi, and separately writes the same pages
    // directly, for comparison.
    const PdfWords printed = pdfWords(paintedOn(pages, QPageSize::A4, 20, 720, fonts));
    const PdfWords written = pdfWords(writeReportPdf(pages, fonts));
    QCOMPARE(printed.pages.size(), 1);
    QCOMPARE(written.pages.size(), 1);
    const QList<PdfWord> &a = printed.words.first();
    const QList<PdfWord> &b = written.words.first();
    QVERIFY(!b.isEmpty());
    QCOMPARE(b.first().text, QStringLiteral("PELD"));
    // The first word, "PELD", starts within half a point of the report's own left margin.
    QVERIFY2(std::abs(b.first().xMin - g::margin) < 0.5, qPrintable(QString::number(b.first().xMin)));
    QCOMPARE(a.size(), b.size());
    // Word for word, the painted and written PDFs must agree on text and on left, top and right
    // edges within 0.05 pt.
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].text, b[i].text);
        QVERIFY2(std::abs(a[i].xMin - b[i].xMin) < 0.05 && std::abs(a[i].yMin - b[i].yMin) < 0.05 &&
                     std::abs(a[i].xMax - b[i].xMax) < 0.05,
                 qPrintable(a[i].text));
    }
}

void TestReportPages::isolatesPrintNothing()
{
    // Kept round record text, so the page lays the line out as the screen does, they take
    // no room and print nothing: the words and their places are those of the bare text.
    const ReportFonts fonts;
    // U+2068 and U+2069 are the first-strong and pop directional isolates, here placed round
    // "Ford".
    const QString name = QString(QChar(0x2068)) + QStringLiteral("Ford") + QChar(0x2069);
    const QString line = name + QStringLiteral("  -  AB12 CDE");
    // printableText keeps the isolates rather than turning them into '?'.
    QCOMPARE(printableText(line, ReportFace::regular, fonts), line);
    const ReportFont font{ReportFace::bold, 11};
    // The isolates add nothing to the measured advance.
    QCOMPARE(fonts.advance(line, font), fonts.advance(QStringLiteral("Ford  -  AB12 CDE"), font));
    // The isolated line is used as both the section heading and the table cell, then compared with
    // the same report built from the bare text.
    const PdfWords isolated = pdfWords(writeReportPdf(layoutReport(report({table(line, 1, line)}), fonts), fonts));
    const PdfWords bare = pdfWords(writeReportPdf(
        layoutReport(report({table(QStringLiteral("Ford  -  AB12 CDE"), 1, QStringLiteral("Ford  -  AB12 CDE"))}), fonts),
        fonts));
    // The isolated report has exactly one page of words.
    QCOMPARE(isolated.words.size(), 1);
    QCOMPARE(isolated.words.first().size(), bare.words.first().size());
    for (qsizetype i = 0; i < bare.words.first().size(); ++i) {
        const PdfWord &a = isolated.words.first().at(i);
        const PdfWord &b = bare.words.first().at(i);
        QCOMPARE(a.text, b.text);
        // Each word matches the bare text's word in text and in horizontal position within 0.05
        // pt.
        QVERIFY2(std::abs(a.xMin - b.xMin) < 0.05 && std::abs(a.xMax - b.xMax) < 0.05, qPrintable(a.text));
    }
}

void TestReportPages::columnWidthsKeepWordsWhole_data()
{
    // Each row gives the column weights, each column's least width (its longest word), the total
    // width and the expected widths.
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<QList<double>>("least");
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("expected");
    // Weights 1 and 1 share 100 as 50 each, and both are above their least of 10.
    QTest::newRow("room for the weights") << QList<double>{1, 1} << QList<double>{10, 10} << 100.0
                                          << QList<double>{50, 50};
    // Weights 1 and 9 would give 10 and 90. The first needs 30, so it is raised to 30 and the
    // second keeps the remaining 70.
    QTest::newRow("a narrow share widened") << QList<double>{1, 9} << QList<double>{30, 10} << 100.0
                                            << QList<double>{30, 70};
    // Without weights, the four columns named by the least widths share the total equally: 25
    // each.
    QTest::newRow("no weights: equal") << QList<double>{} << QList<double>{0, 0, 0, 0} << 100.0
                                       << QList<double>{25, 25, 25, 25};
    // The 500 word cannot fit in 100. The other two keep their least of 20 and the wide column
    // gets the remaining 60.
    QTest::newRow("one word too wide for the page") << QList<double>{1, 1, 1} << QList<double>{20, 20, 500} << 100.0
                                                    << QList<double>{20, 20, 60};
    // When every column's least exceeds the total, the weights are ignored and each gets half: 50.
    QTest::newRow("all too wide: shared alike") << QList<double>{1, 3} << QList<double>{300, 300} << 100.0
                                                << QList<double>{50, 50};
}

void TestReportPages::columnWidthsKeepWordsWhole()
{
    QFETCH(QList<double>, weights);
    QFETCH(QList<double>, least);
    QFETCH(double, total);
    QFETCH(QList<double>, expected);
    const std::vector<double> widths = columnWidths(std::vector<double>(weights.begin(), weights.end()),
                                                    std::vector<double>(least.begin(), least.end()), total);
    // One width comes back for each expected column.
    QCOMPARE(widths.size(), std::size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(qAbs(widths[std::size_t(i)] - expected.at(i)) < 1e-6,
                 qPrintable(QStringLiteral("column %1: %2").arg(i).arg(widths[std::size_t(i)])));
}

void TestReportPages::gridBreaksOnlyWordsTooWideForThePage_data()
{
    QTest::addColumn<bool>("grid");
    // Rows run the same layout with the section as a grid and as a plain table.
    QTest::newRow("grid") << true;
    QTest::newRow("plain table keeps its weights") << false;
}

void TestReportPages::gridBreaksOnlyWordsTooWideForThePage()
{
    QFETCH(bool, grid);
    ReportSection s;
    s.heading = QStringLiteral("Insurance");
    s.columns = {QStringLiteral("Vehicle"), QStringLiteral("Type"), QStringLiteral("Notes")};
    // With weights 6, 1 and 12, the Type column gets only a nineteenth of the flexible width.
    s.flex = QList<int>{6, 1, 12};
    s.grid = grid;
    // At a table cell's size 9, 300 characters are 1350 wide under the fixed measurer, wider than
    // a landscape A4 page.
    const QString huge = QString(300, QLatin1Char('W'));
    s.rows.append({QStringLiteral("Audi A3"), QStringLiteral("Comprehensive"), QStringLiteral("Renewed by phone")});
    s.rows.append({QStringLiteral("Ford Focus"), QStringLiteral("Third Party"), huge});
    ReportData data = report({s});
    data.landscape = true;
    const QStringList shown = bodyTexts(layoutReport(data, FixedMeasurer()).pages.front());
    // A word that fits the page is never broken; the one wider than the page is.
    QCOMPARE(shown.contains(QStringLiteral("Comprehensive")), grid);
    // The 300-character word never appears whole, in either layout.
    QVERIFY(!shown.contains(huge));
    // More than one text starting with 'W' shows the wide word was split over several lines.
    QCOMPARE(std::count_if(shown.begin(), shown.end(), [](const QString &t) { return t.startsWith(u'W'); }) > 1, true);
}

QTEST_MAIN(TestReportPages)
#include "tst_report_pages.moc"
