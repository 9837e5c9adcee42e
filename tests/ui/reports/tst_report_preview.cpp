// The report preview's page on real widgets: a report taller than any layout lets an aligned
// item be is laid out whole, at the top and centred, and its last row can be scrolled to.

#include "support/history_report.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/report_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QtTest>

using namespace peld;

namespace {

// The tallest a layout lets an item be that it aligns.
constexpr int tallestAlignedItem = 524287;

QRect inViewport(const ReportPreview &preview, const QWidget *widget, const QRect &rect)
{
    return QRect(widget->mapTo(preview.viewport(), rect.topLeft()), rect.size());
}

QLabel *labelShowing(const ReportPreview &preview, const QString &text)
{
    for (QLabel *label : preview.findChildren<QLabel *>())
        if (wrappedText(label) == text)
            return label;
    return nullptr;
}

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(buildAppTheme()); }
    void longReportIsLaidOutWhole_data();
    void longReportIsLaidOutWhole();
    void shortReportSitsAtTheTopCentred_data();
    void shortReportSitsAtTheTopCentred();
    void aNewReportIsPainted();
    void aReportFollowsTheWindowAfterAThemeChange();
};

void TestReportPreview::longReportIsLaidOutWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("width");
    QTest::newRow("ruled grid, wide") << 20000 << true << 1400;
    QTest::newRow("plain table, narrow") << 40000 << false << 700;
}

void TestReportPreview::longReportIsLaidOutWhole()
{
    QFETCH(int, rows);
    QFETCH(bool, grid);
    QFETCH(int, width);
    ReportData report = test::historyReport(rows);
    report.sections.first().grid = grid;
    ReportPreview preview;
    preview.resize(width, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setReport(report);
    ReportTable *table = preview.tables().front();
    QCOMPARE(table->look(), grid ? ReportTable::Look::grid : ReportTable::Look::plain);
    // Taller than a layout lets an aligned item be, so a cut would show.
    QTRY_VERIFY(table->height() > tallestAlignedItem);

    const auto *card = preview.findChild<QWidget *>(QStringLiteral("reportCard"));
    QLabel *generated = labelShowing(preview, report.generated);
    QVERIFY(card && generated);
    // The card holds the whole table and the "Generated" line under it.
    QTRY_VERIFY(table->mapTo(card, QPoint(0, table->height())).y() <= generated->mapTo(card, QPoint()).y());
    QVERIFY(generated->mapTo(card, QPoint(0, generated->height())).y() <= card->height());
    QVERIFY(card->mapTo(preview.widget(), QPoint(0, card->height())).y() <= preview.widget()->height());

    // At the end of the page the last row and the "Generated" line are in view.
    QScrollBar *bar = preview.verticalScrollBar();
    bar->setValue(bar->maximum());
    const QRect view = preview.viewport()->rect();
    const QModelIndex last = table->model()->index(rows - 1, 0);
    const QRect lastRow = inViewport(preview, table->viewport(), table->visualRect(last));
    QVERIFY2(view.contains(lastRow), qPrintable(QStringLiteral("last row at %1, view %2 high")
                                                     .arg(lastRow.top())
                                                     .arg(view.height())));
    QCOMPARE(table->model()->data(last).toString(), report.sections.first().rows.last().first());
    QVERIFY(view.contains(inViewport(preview, generated, generated->rect())));
}

void TestReportPreview::shortReportSitsAtTheTopCentred_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cardWidth");
    QTest::newRow("narrow: the width of the page") << 600 << 600 - 2 * 16;
    QTest::newRow("wide: at most 1000, centred") << 1400 << 1000;
}

void TestReportPreview::shortReportSitsAtTheTopCentred()
{
    QFETCH(int, width);
    QFETCH(int, cardWidth);
    ReportPreview preview;
    preview.resize(width, 900);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setReport(test::historyReport(3));
    const auto *card = preview.findChild<QWidget *>(QStringLiteral("reportCard"));
    QVERIFY(card);
    // No scroll bar: the card is shorter than the page, which keeps the room below it.
    QTRY_VERIFY(!preview.verticalScrollBar()->isVisible());
    QCOMPARE(card->width(), cardWidth);
    QCOMPARE(card->y(), 16);
    QCOMPARE(card->x(), (preview.viewport()->width() - cardWidth) / 2);
    QVERIFY(card->height() < preview.viewport()->height() - 2 * 16);
    // Not cut either: the "Generated" line is inside it.
    const QLabel *generated = labelShowing(preview, test::historyReport(3).generated);
    QVERIFY(generated);
    QVERIFY(generated->mapTo(card, QPoint(0, generated->height())).y() <= card->height());
}

void TestReportPreview::aNewReportIsPainted()
{
    ReportPreview preview;
    preview.resize(1000, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setReport(test::historyReport(3));
    ReportTable *table = preview.tables().front();
    QTRY_VERIFY(table->isVisible());
    PaintCounter counter(table->viewport());
    QTest::qWait(0);
    const int before = counter.paints;
    ReportData next = test::historyReport(20000);
    next.sections.first().grid = true;
    preview.setReport(next);
    // Painted once the event loop has turned, and from then on as usual.
    QTRY_VERIFY(counter.paints > before);
    const int painted = counter.paints;
    preview.verticalScrollBar()->setValue(preview.verticalScrollBar()->maximum() / 2);
    QTRY_VERIFY(counter.paints > painted);
}

// Laid out wide, then given the other display mode and narrowed: every table is laid out
// as a report made at the narrow width in that mode is.
void TestReportPreview::aReportFollowsTheWindowAfterAThemeChange()
{
    const auto lightAgain = qScopeGuard([] { applyTheme(buildAppTheme()); });
    ReportData report = test::historyReport(5);
    report.sections.append(report.sections.first());
    report.sections.first().grid = true;
    const auto columns = [](const ReportPreview &preview) {
        QList<QList<int>> all;
        for (const ReportTable *table : preview.tables()) {
            QList<int> widths;
            for (int c = 0; c < table->horizontalHeader()->count(); ++c)
                widths.append(table->horizontalHeader()->sectionSize(c));
            all.append(widths);
        }
        return all;
    };
    ReportPreview preview;
    preview.resize(1400, 900);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.setReport(report);
    QTRY_VERIFY(preview.tables().front()->isVisible());
    // Switched in the settings, while the reports are out of sight.
    preview.hide();
    applyTheme(buildDarkTheme());
    QTest::qWait(0);
    preview.show();
    preview.resize(600, 900);

    ReportPreview fresh;
    fresh.resize(600, 900);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    fresh.setReport(report);
    QTRY_VERIFY(fresh.tables().front()->isVisible());
    QTRY_COMPARE(columns(preview), columns(fresh));
    for (const ReportTable *table : preview.tables())
        QVERIFY(table->width() <= preview.viewport()->width());
}

QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
