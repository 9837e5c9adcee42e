// The preview's report tables: the section model and the least change it makes for a new
// section, the wrapping of cell texts, and the table's two looks on real widgets.

#include "core/clock.h"
#include "reports/report_builder.h"
#include "support/sample_records.h"
#include "ui/common/theme.h"
#include "ui/reports/cell_text_metrics.h"
#include "ui/reports/report_section_model.h"
#include "support/record_text_check.h"
#include "ui/reports/report_table.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QHelpEvent>
#include <QScrollArea>
#include <QThread>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace peld;

// Registers ReportSection with Qt's meta-type system, which QTest::addColumn<ReportSection> needs
// so that leastChange_data can carry whole sections as test data.
Q_DECLARE_METATYPE(peld::ReportSection)

namespace {

// Builds a sample section of four columns, or five with costs, and one weight in flex per column.
// Row i holds day i % 28 + 1, mileage 1000 + i, garage i % 3 and note "Oil and filter i". For
// example, row 2 with costs reads "3 Mar 2025", "1002 miles", "Garage 2", "Oil and filter 2",
// "£102.00". The same arguments always give equal sections, so tests call it again to get an
// expected copy.
ReportSection history(int rows, bool costs)
{
    ReportSection s;
    s.heading = QStringLiteral("Audi A3  -  AB12 CDE");
    s.columns = {QStringLiteral("Date"), QStringLiteral("Mileage"), QStringLiteral("Garage"),
                 QStringLiteral("Work done / notes")};
    // The weights follow the columns one for one, and a cost weight is appended only together with
    // the cost column.
    QList<int> flex{2, 2, 3, 6};
    if (costs) {
        s.columns.append(QStringLiteral("Cost"));
        flex.append(2);
    }
    for (int i = 0; i < rows; ++i) {
        QStringList row{QStringLiteral("%1 Mar 2025").arg(i % 28 + 1), QStringLiteral("%1 miles").arg(1000 + i),
                        QStringLiteral("Garage %1").arg(i % 3), QStringLiteral("Oil and filter %1").arg(i)};
        if (costs)
            row.append(QStringLiteral("£%1.00").arg(100 + i));
        s.rows.append(row);
    }
    s.flex = flex;
    // Sections start in the ruled grid look, with a text for when there are no rows.
    s.grid = true;
    s.emptyText = QStringLiteral("Nothing to show.");
    return s;
}

// Every cell of the model as shown.
QList<QStringList> cells(const QAbstractItemModel &model)
{
    // The cells are read row by row, in the same shape as ReportSection::rows, so that one
    // QCOMPARE checks both order and text.
    QList<QStringList> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row.append(model.data(model.index(r, c), Qt::DisplayRole).toString());
        out.append(row);
    }
    return out;
}

// Reads the horizontal header texts in the shape of ReportSection::columns.
QStringList headers(const QAbstractItemModel &model)
{
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return out;
}

} // namespace

// QtTest runs these slots in declaration order, after initTestCase.
class TestReportTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme is applied before any model or table is built, so Theme::current() colours and
    // fonts are set for every test.
    void initTestCase() { applyTheme(buildAppTheme()); }

    void modelShowsTheSection();
    void leastChange_data();
    void leastChange();
    void overdueMarkedOnlyWhenAsked();

    void wrapKeepsTheWordsAndTheWidth_data();
    void wrapKeepsTheWordsAndTheWidth();

    void gridWrapsLongCells();
    void plainColumnsHoldTheirTexts();
    void relayoutOnlyWhenSomethingChanged();
    void layoutMadeOnAnotherThreadIsTheSame_data();
    void layoutMadeOnAnotherThreadIsTheSame();
    void copyGivesTheSelectedCells();
    void gridKeepsWordsWhole();
    void aRegistrationStaysOnOneLine_data();
    void aRegistrationStaysOnOneLine();
    void plainColumnsStopAtTheirMost();
    void sidewaysBarStaysInView();
};

// The tester checks the model's consistency while the test runs and reports failures through
// QtTest. Cell (2, 4) is row 2's cost, 100 + 2, which gives "£102.00" as its tooltip. A valid
// parent has no rows, so the model is flat.
void TestReportTable::modelShowsTheSection()
{
    ReportSectionModel model(history(3, true), false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(headers(model), history(3, true).columns);
    QCOMPARE(cells(model), history(3, true).rows);
    QCOMPARE(model.data(model.index(2, 4), Qt::ToolTipRole).toString(), QStringLiteral("£102.00"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(), true);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
}

// Each row gives a section before and after, and the signals setSection must emit, joined by
// commas. An empty string means no signal at all.
void TestReportTable::leastChange_data()
{
    QTest::addColumn<ReportSection>("before");
    QTest::addColumn<ReportSection>("after");
    QTest::addColumn<QString>("change");

    QTest::newRow("the same") << history(5, true) << history(5, true) << QString();
    // Cost is the last column, index 4, so turning costs off must remove that column alone.
    QTest::newRow("costs off") << history(5, true) << history(5, false) << QStringLiteral("columnsRemoved 4");
    QTest::newRow("costs on") << history(5, false) << history(5, true) << QStringLiteral("columnsInserted 4");

    // Mileage, column 1, is dropped from the headers, from every row and from the weights alike,
    // so only column 1 should go.
    ReportSection middle = history(5, true);
    middle.columns.removeAt(1);
    for (QStringList &row : middle.rows)
        row.removeAt(1);
    middle.flex->removeAt(1);
    QTest::newRow("a middle column goes") << history(5, true) << middle << QStringLiteral("columnsRemoved 1");

    ReportSection added = history(5, true);
    // A single row inserted at 2 is reported with first and last both 2.
    added.rows.insert(2, {QStringLiteral("9 Mar 2025"), QStringLiteral("-"), QStringLiteral("-"),
                          QStringLiteral("New"), QStringLiteral("-")});
    QTest::newRow("a row comes") << history(5, true) << added << QStringLiteral("rowsInserted 2 2");

    ReportSection fewer = history(5, true);
    // remove(1, 2) drops rows 1 and 2, which is reported as rowsRemoved 1 2.
    fewer.rows.remove(1, 2);
    QTest::newRow("two rows go") << history(5, true) << fewer << QStringLiteral("rowsRemoved 1 2");

    ReportSection edited = history(5, true);
    // Only cell (3, 3) differs, so the change must cover row 3 alone rather than the whole table.
    edited.rows[3][3] = QStringLiteral("Brakes");
    QTest::newRow("a cell changes") << history(5, true) << edited << QStringLiteral("dataChanged 3 3");

    // A different set of columns shares nothing with the history, so a reset is expected.
    ReportSection other;
    other.columns = {QStringLiteral("Vehicle"), QStringLiteral("Registration")};
    other.rows = {{QStringLiteral("Audi A3"), QStringLiteral("AB12 CDE")}};
    QTest::newRow("another report") << history(5, true) << other << QStringLiteral("modelReset");

    // Losing the cost column and gaining a row at once is expected as a reset, not as two
    // structural changes.
    ReportSection costsAndRows = history(6, false);
    QTest::newRow("a column and a row") << history(5, true) << costsAndRows << QStringLiteral("modelReset");
}

// Each signal is recorded as text in the order it arrives. Whatever the signals were, the headers,
// cells and stored section must end equal to the new section.
void TestReportTable::leastChange()
{
    QFETCH(ReportSection, before);
    QFETCH(ReportSection, after);
    QFETCH(QString, change);
    ReportSectionModel model(before, false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList seen;
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << QStringLiteral("modelReset"); });
    connect(&model, &QAbstractItemModel::columnsRemoved, this,
            [&](const QModelIndex &, int first, int) { seen << QStringLiteral("columnsRemoved %1").arg(first); });
    connect(&model, &QAbstractItemModel::columnsInserted, this,
            [&](const QModelIndex &, int first, int) { seen << QStringLiteral("columnsInserted %1").arg(first); });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        seen << QStringLiteral("rowsInserted %1 %2").arg(first).arg(last);
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
        seen << QStringLiteral("rowsRemoved %1 %2").arg(first).arg(last);
    });
    // Only the rows of the changed range are recorded, so the expectations say nothing of columns.
    connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
        seen << QStringLiteral("dataChanged %1 %2").arg(from.row()).arg(to.row());
    });

    model.setSection(after, false);
    QCOMPARE(seen.join(u','), change);
    QCOMPARE(headers(model), after.columns);
    QCOMPARE(cells(model), after.rows);
    QCOMPARE(model.section(), after);
}

// With marking on, the overdue status takes the theme's error colour and DemiBold weight, and the
// other status gets no foreground. With marking off, neither does.
void TestReportTable::overdueMarkedOnlyWhenAsked()
{
    ReportSection s;
    s.columns = {QStringLiteral("Vehicle"), QStringLiteral("Status")};
    s.rows = {{QStringLiteral("Audi A3"), QStringLiteral("Overdue by 3 days")},
              {QStringLiteral("BMW X1"), QStringLiteral("Due in 4 days")}};
    ReportSectionModel marked(s, true);
    // The expected colour comes from the theme applied in initTestCase.
    QCOMPARE(marked.data(marked.index(0, 1), Qt::ForegroundRole).value<QColor>(), Theme::current().error);
    QCOMPARE(marked.data(marked.index(0, 1), Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
    QVERIFY(!marked.data(marked.index(1, 1), Qt::ForegroundRole).isValid());
    ReportSectionModel plain(s, false);
    QVERIFY(!plain.data(plain.index(0, 1), Qt::ForegroundRole).isValid());
    // Asking for the marking afterwards shows it.
    plain.setSection(s, true);
    // The rows are identical, yet the marking appears, so setSection takes the flag into account
    // as well as the rows.
    QVERIFY(plain.data(plain.index(0, 1), Qt::ForegroundRole).isValid());
}

// The widths are chosen so that the text fits (400, 300), wraps at spaces (90), holds a word wider
// than the width (40), or has characters that may not fit alone (20).
void TestReportTable::wrapKeepsTheWordsAndTheWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::newRow("short") << QStringLiteral("Oil and filter") << 400.0;
    QTest::newRow("words") << QStringLiteral("Oil and filter changed, brake pads front replaced, tyres rotated") << 90.0;
    QTest::newRow("long word") << QStringLiteral("Supercalifragilisticexpialidocious fixed") << 40.0;
    QTest::newRow("line breaks") << QStringLiteral("First line\nsecond line\n\nlast") << 300.0;
    QTest::newRow("spaces kept inside") << QStringLiteral("a  b   c") << 300.0;
    // Each emoji lies outside the BMP and takes two UTF-16 units, so the width check counts
    // characters through toUcs4.
    QTest::newRow("emoji") << QStringLiteral("Car \U0001F697\U0001F697\U0001F697 washed") << 20.0;
}

// lines() returns views into the text, and lineCount() must agree with how many there are.
void TestReportTable::wrapKeepsTheWordsAndTheWidth()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    // A fixed pixel size keeps the measured widths independent of the platform's point-to-pixel
    // conversion.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const CellTextMetrics metrics(font);
    const QList<QStringView> lines = metrics.lines(text, width);
    QCOMPARE(metrics.lineCount(text, width), lines.size());
    QString joined;
    for (const QStringView line : lines) {
        // A line is wider than asked only when it is a single character.
        QVERIFY2(metrics.width(line) <= width || line.toString().toUcs4().size() == 1, qPrintable(line.toString()));
        // Spaces at a break are dropped, not carried to the start of the next line.
        QVERIFY(!line.startsWith(u' '));
        // Empty lines come only from blank paragraphs. For example, "First line\nsecond
        // line\n\nlast" gives an empty third line.
        QVERIFY(!line.isEmpty() || text.contains(QStringLiteral("\n\n")));
        joined += line;
    }
    // Only the spaces at breaks and the "\n" are gone.
    QString expected = text;
    // Spaces inside a line are kept but those at breaks are not, so both sides lose every space
    // and newline before comparing. For example, "a  b   c" becomes "abc" on both sides.
    expected.remove(u' ').remove(u'\n');
    QCOMPARE(joined.remove(u' '), expected);
    // The measured width is the real one to within a pixel or two.
    const QFontMetricsF real(font);
    // Each paragraph between newlines is measured whole against QFontMetricsF, with a tolerance of
    // 2 px.
    for (const QString &line : text.split(u'\n'))
        QVERIFY2(std::abs(metrics.width(line) - real.horizontalAdvance(line)) <= 2.0, qPrintable(line));
}

// Grid weights 2, 2, 3, 6, 2 sum to 15, so at 900 px the note column gets about 6/15 × 900 = 360
// and the date about 120. That is more than twice, although keeping words whole may shift a few
// pixels.
void TestReportTable::gridWrapsLongCells()
{
    ReportSection s = history(3, true);
    s.rows[1][3] = QStringLiteral("Oil and filter changed, brake pads front replaced, tyres rotated and checked, coolant "
                                  "topped up, wiper blades renewed, cabin filter changed, advisory on rear discs.");
    ReportTable table;
    table.resize(900, 100);
    table.sectionModel()->setSection(s, false);
    table.setLook(ReportTable::Look::grid);
    table.relayout();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The grid look has no frame, so the columns split the full 900 px.
    QCOMPARE(table.frameWidth(), 0);
    // The columns share the width by their weights.
    int total = 0;
    for (int c = 0; c < 5; ++c)
        total += table.columnWidth(c);
    // The shares sum to exactly 900 px, with no pixel lost to rounding.
    QCOMPARE(total, 900);
    QVERIFY(table.columnWidth(3) > 2 * table.columnWidth(0));
    // The long note takes as many lines as it needs; the short rows one.
    const CellTextMetrics &m = table.gridMetrics();
    // The text width is the column width less the padding on both sides, as the table measures it.
    const qsizetype lines = m.lineCount(s.rows[1][3], table.columnWidth(3) - 2 * ReportTable::gridPadding);
    QVERIFY(lines >= 3);
    // A row's height is the ceiling of lines × lineSpacing, plus padding twice, plus 1. For
    // example, one line at a spacing of 15.2 gives 16 + 2 × gridPadding + 1.
    QCOMPARE(table.rowHeight(0), int(std::ceil(m.lineSpacing())) + 2 * ReportTable::gridPadding + 1);
    QCOMPARE(table.rowHeight(1), int(std::ceil(qreal(lines) * m.lineSpacing())) + 2 * ReportTable::gridPadding + 1);
    // As tall as all its rows and the header: the page scrolls, not the table.
    QCOMPARE(table.height(), table.horizontalHeader()->height() + table.rowHeight(0) * 2 + table.rowHeight(1));
    // Narrower: the rows wrap again.
    table.resize(600, table.height());
    // The relayout after a resize happens later, so this is retried. Narrower columns hold fewer
    // words, so row 1 grows past its earlier height.
    QTRY_VERIFY(table.rowHeight(1) > int(std::ceil(qreal(lines) * m.lineSpacing())) + 2 * ReportTable::gridPadding + 1);
}

void TestReportTable::plainColumnsHoldTheirTexts()
{
    // The long note at row 37 makes sure widths come from every row, not only the first few. Row
    // 12's two-line garage must make that row taller.
    ReportSection s = history(40, true);
    s.rows[37][3] = QStringLiteral("A note longer than the others, far down");
    s.rows[12][2] = QStringLiteral("Two lines\nof garage");
    ReportTable table;
    table.resize(500, 100);
    table.sectionModel()->setSection(s, false);
    table.setLook(ReportTable::Look::plain);
    table.relayout();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Integer metrics on the table's own font, with a strict less-than, so each text has room to
    // spare.
    const QFontMetrics real(table.font());
    for (int c = 0; c < s.columns.size(); ++c)
        for (int r = 0; r < s.rows.size(); ++r)
            for (const QString &line : s.rows[r][c].split(u'\n'))
                QVERIFY2(real.horizontalAdvance(line) < table.columnWidth(c), qPrintable(line));
    // Wider than the card: it scrolls sideways, with room kept for the scroll bar.
    QVERIFY(table.horizontalScrollBar()->maximum() > 0);
    QVERIFY(table.rowHeight(12) > table.rowHeight(11));
    int rows = 0;
    for (int r = 0; r < s.rows.size(); ++r)
        rows += table.rowHeight(r);
    // The height counts the frame on both sides and the scroll bar's hinted height, so the bar
    // sits below the last row rather than over it.
    QCOMPARE(table.height(), table.horizontalHeader()->height() + rows + 2 * table.frameWidth() +
                                 table.horizontalScrollBar()->sizeHint().height());
}

// layoutCount counts the layouts done. No show() is needed, as relayout() is called directly.
void TestReportTable::relayoutOnlyWhenSomethingChanged()
{
    ReportTable table;
    table.resize(900, 100);
    table.sectionModel()->setSection(history(10, true), false);
    table.setLook(ReportTable::Look::grid);
    table.relayout();
    const int laidOut = table.layoutCount();
    // The same rows again: nothing to do.
    table.sectionModel()->setSection(history(10, true), false);
    table.relayout();
    QCOMPARE(table.layoutCount(), laidOut);
    // A column less: laid out again, the height following the rows.
    table.sectionModel()->setSection(history(10, false), false);
    table.relayout();
    QCOMPARE(table.layoutCount(), laidOut + 1);
    // The header follows the new section and shows four columns.
    QCOMPARE(table.horizontalHeader()->count(), 4);
}

void TestReportTable::layoutMadeOnAnotherThreadIsTheSame_data()
{
    QTest::addColumn<bool>("grid");
    QTest::newRow("grid") << true;
    QTest::newRow("plain") << false;
}

// The static layoutFor must give, off the GUI thread, the same row heights and column widths as
// the table does on it.
void TestReportTable::layoutMadeOnAnotherThreadIsTheSame()
{
    QFETCH(bool, grid);
    const auto look = grid ? ReportTable::Look::grid : ReportTable::Look::plain;
    ReportSection s = history(60, true);
    s.rows[7][3] = QStringLiteral("Oil and filter changed, brake pads front replaced, tyres rotated and checked, "
                                  "coolant topped up, wiper blades renewed.");
    s.rows[9][2] = QStringLiteral("Two lines\nof garage");
    ReportTable table;
    table.resize(900, 100);
    table.sectionModel()->setSection(s, false);
    table.setLook(look);
    table.relayout();
    // The style is read from the table on the GUI thread and passed in, so the worker reads no
    // widget.
    const ReportTable::Style style = table.layoutStyle();
    // What the screen does: the layout made on a worker, for the table's width.
    ReportTable::Layout ahead;
    // The lambda captures ahead, s, look and style by reference. wait() blocks until the thread
    // ends, so ahead is fully written before it is read, and it returns false on timeout.
    QThread *worker = QThread::create([&] { ahead = ReportTable::layoutFor(s, false, look, 900, style); });
    worker->start();
    QVERIFY(worker->wait(60000));
    // QThread::create gives a thread with no parent, deleted here once it has finished.
    delete worker;
    QCOMPARE(ahead.rows.size(), std::size_t(60));
    for (int r = 0; r < 60; ++r)
        QCOMPARE(ahead.rows[std::size_t(r)], table.rowHeight(r));
    for (int c = 0; c < 5; ++c)
        QCOMPARE(ahead.columns[std::size_t(c)], table.columnWidth(c));

    // Taken as it is by a fresh table (its own would be the same): the heights it carries.
    ReportTable fresh;
    fresh.resize(900, 100);
    fresh.sectionModel()->setSection(s, false);
    fresh.setLook(look);
    ReportTable::Layout marked = ahead;
    // Row 0 is bumped by 5 px so the test can tell the supplied layout apart from one the table
    // computes itself.
    marked.rows[0] += 5;
    fresh.relayout(&marked);
    QCOMPARE(fresh.rowHeight(0), table.rowHeight(0) + 5);
    // Made for another width, a grid's is not taken.
    if (grid) {
        ReportTable other;
        other.resize(700, 100);
        other.sectionModel()->setSection(s, false);
        other.setLook(look);
        other.relayout(&marked);
        QCOMPARE(other.columnWidth(0), ReportTable::layoutFor(s, false, look, 700, style).columns[0]);
        QVERIFY(other.rowHeight(0) != table.rowHeight(0) + 5);
    }
}

void TestReportTable::copyGivesTheSelectedCells()
{
    ReportTable table;
    table.resize(900, 100);
    table.sectionModel()->setSection(history(4, true), false);
    table.relayout();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QAbstractItemModel *model = table.model();
    // Rows 1 and 2 of columns 0 and 1 are selected. From history these read "2 Mar 2025", "1001
    // miles" and "3 Mar 2025", "1002 miles".
    table.selectionModel()->select(QItemSelection(model->index(1, 0), model->index(2, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    table.setFocus();
    QTest::keySequence(&table, QKeySequence::Copy);
    // Columns are joined by tabs and rows by newlines, with no newline after the last row.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("2 Mar 2025\t1001 miles\n3 Mar 2025\t1002 miles"));
}

void TestReportTable::gridKeepsWordsWhole()
{
    ReportSection s = history(3, true);
    // Column 3 takes 30 of 36 weight units, so by weight alone column 4 would get 900 × 1/36 = 25
    // px.
    s.flex = QList<int>{2, 2, 3, 30, 1};
    // "Comprehensive" has no space, so it could only be broken mid-word.
    s.rows[1][4] = QStringLiteral("Comprehensive");
    s.rows[2][3] = QString(300, QLatin1Char('W'));
    ReportTable table;
    table.resize(900, 100);
    table.sectionModel()->setSection(s, false);
    table.setLook(ReportTable::Look::grid);
    table.relayout();
    const CellTextMetrics &m = table.gridMetrics();
    const auto lines = [&](int r, int c) {
        // Padding is subtracted on both sides, as in the table's own layout.
        return m.lineCount(s.rows[r][c], table.columnWidth(c) - 2 * ReportTable::gridPadding);
    };
    // Its weight alone would break it; the width has room, so its column takes the word.
    QCOMPARE(lines(1, 4), qsizetype(1));
    // Giving column 4 room for its word still leaves "Oil and filter 1" on one line in column 3.
    QCOMPARE(lines(1, 3), qsizetype(1));
    // The word wider than the whole table is broken, and the table keeps its width.
    QVERIFY(lines(2, 3) > 1);
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += table.columnWidth(c);
    QCOMPARE(sum, 900);
}

void TestReportTable::plainColumnsStopAtTheirMost()
{
    ReportSection s = history(5, true);
    // A single word with no spaces, repeated seven times, which a plain column could not fit
    // without growing.
    const QString huge = QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis").repeated(7);
    s.rows[2][2] = huge;
    ReportTable table;
    table.resize(500, 100);
    table.sectionModel()->setSection(s, false);
    table.setLook(ReportTable::Look::plain);
    table.relayout();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // The column stops at plainColumnWidth instead of widening to the word.
    QCOMPARE(table.columnWidth(2), ReportTable::plainColumnWidth);
    // The cut cell shows its whole text in its tooltip; a whole one none.
    const auto tipOver = [&](int row, int column) {
        // A ToolTip help event is sent to the viewport at the cell's centre, as a hover would. The
        // lambda returns the tooltip shown, or an empty string when there is none.
        const QRect cell = table.visualRect(table.model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), table.viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(table.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QTRY_COMPARE(test::shownToolTip(tipOver(2, 2)), huge);
    // The tooltip is hidden and the test waits until it is gone, so the next check cannot read the
    // one still showing.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(tipOver(1, 2), QString());
}

void TestReportTable::sidewaysBarStaysInView()
{
    ReportSection s = history(200, true);
    // Row 3's unbroken note forces a sideways scroll, and 200 rows make the table far taller than
    // the 400 px view.
    s.rows[3][3] = QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis").repeated(7);
    QScrollArea page;
    page.setWidgetResizable(true);
    // The content, its layout and the table are owned by page through setWidget and the layout's
    // parent.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *table = new ReportTable;
    column->addWidget(table);
    page.setWidget(content);
    page.resize(500, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The section is set after the page is shown, so the bar must follow a layout made while
    // visible.
    table->sectionModel()->setSection(s, false);
    table->setLook(ReportTable::Look::plain);
    table->relayout();
    QVERIFY(table->horizontalScrollBar()->maximum() > 0);
    // At the top of a table taller than the view: the bar at the bottom of the view.
    QTRY_VERIFY(table->sidewaysBar() && table->sidewaysBar()->isVisible());
    QScrollBar *bar = table->sidewaysBar();
    QVERIFY(page.viewport()->rect().contains(bar->geometry()));
    // Near the top of the page, the bar sits at the very bottom of the view rather than at the
    // table's bottom, which is out of sight.
    QCOMPARE(bar->geometry().bottom(), page.viewport()->rect().bottom());
    // It moves the table's columns.
    bar->setValue(bar->maximum());
    // The two bars are linked: moving sidewaysBar moves the table's own horizontal bar.
    QCOMPARE(table->horizontalScrollBar()->value(), table->horizontalScrollBar()->maximum());
    // At the end of the page: under the last row, still in view.
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    QTRY_VERIFY(bar->geometry().bottom() < page.viewport()->rect().bottom());
    const QRect lastRow = table->visualRect(table->model()->index(199, 0));
    // The bar's top is at or below the bottom of row 199, in the page's viewport coordinates.
    QVERIFY(bar->geometry().top() >= table->viewport()->mapTo(page.viewport(), lastRow.bottomLeft()).y());
    QVERIFY(bar->isVisible());
}

void TestReportTable::aRegistrationStaysOnOneLine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("room");
    QTest::newRow("a laptop's window") << 760 << true;
    QTest::newRow("a wide window") << 1400 << true;
    // At 330 px the registration may break, but the columns must still fill the width.
    QTest::newRow("too narrow for every column's text") << 330 << false;
}

// Running costs: where the table has room for every column's longest word and each
// registration whole, the registration is on one line; only where it has not may it break.
void TestReportTable::aRegistrationStaysOnOneLine()
{
    QFETCH(int, width);
    QFETCH(bool, room);
    // A single vehicle from the test support gives one row whose registration is known.
    const std::vector<Vehicle> vehicles{test::costVehicle(QStringLiteral("a"), QStringLiteral("Land Rover"),
                                                          QStringLiteral("Defender 110 Hard Top Commercial"))};
    const ReportData report = buildReport(ReportKind::runningCosts, vehicles, true, std::nullopt, SystemClock::instance());
    const ReportSection &s = report.sections.first();
    // indexOf gives -1 when there is no "Reg" column, which the next check rejects.
    const int reg = int(s.columns.indexOf(QStringLiteral("Reg")));
    QVERIFY(reg >= 0);
    // "AB12 CDE" holds a space, so it could wrap onto two lines. The test is that it doesn't where
    // there is room.
    QCOMPARE(s.rows.first().at(reg), QStringLiteral("AB12 CDE"));
    ReportTable table;
    table.resize(width, 100);
    table.sectionModel()->setSection(s, false);
    table.setLook(ReportTable::Look::grid);
    table.relayout();
    const CellTextMetrics &m = table.gridMetrics();
    // As elsewhere, padding on both sides is removed from the column width before counting lines.
    const qsizetype lines = m.lineCount(s.rows.first().at(reg), table.columnWidth(reg) - 2 * ReportTable::gridPadding);
    if (room)
        QCOMPARE(lines, qsizetype(1));
    int sum = 0;
    for (int c = 0; c < int(s.columns.size()); ++c)
        sum += table.columnWidth(c);
    // The column widths sum to the table width, whether or not the registration fits.
    QCOMPARE(sum, width);
}

QTEST_MAIN(TestReportTable)
#include "tst_report_table.moc"
