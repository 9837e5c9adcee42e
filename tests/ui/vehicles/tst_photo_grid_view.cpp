#include "support/record_rows.h"
#include "ui/kit/record_list_model.h"
#include "ui/vehicles/photo_grid_view.h"
#include "ui/vehicles/photo_picture.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace peld;

namespace {

struct Thumb {
    QString id;
    QString fileName;
    friend bool operator==(const Thumb &, const Thumb &) = default;
};

std::vector<Thumb> thumbs(int count)
{
    std::vector<Thumb> list;
    for (int i = 0; i < count; ++i)
        list.push_back({QString::number(i), QStringLiteral("%1.jpg").arg(i)});
    return list;
}

// A page as the vehicle page is: a button above the grid, the grid, a button below, all in
// a scrolling area. The photos have no photo store behind them, so each picture is the
// broken one at once: what is counted here is which pictures are made, not decodes.
struct Page {
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("Before"));
    QPushButton *after = new QPushButton(QStringLiteral("After"));
    QScrollArea *scroll = new QScrollArea;
    RecordListModel<Thumb> *model;
    PhotoGridView *grid;

    Page(int count, int width)
    {
        model = new RecordListModel<Thumb>([](const Thumb &t) { return t.id == QLatin1String("0") ? QStringLiteral("Main photo") : QStringLiteral("Photo"); },
                                           &window);
        grid = new PhotoGridView(
            model, nullptr, nullptr,
            [this](int row) {
                VehiclePhoto photo;
                photo.id = model->at(row).id;
                photo.fileName = model->at(row).fileName;
                return photo;
            },
            [](int row) { return row == 0; });
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(before);
        column->addWidget(grid);
        column->addWidget(after);
        column->addStretch();
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        model->deliver(thumbs(count));
        window.resize(width + scroll->verticalScrollBar()->sizeHint().width(), 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
    }

    QRect rectOf(int row) const { return grid->visualRect(model->index(row, 0)); }
};

} // namespace

class TestPhotoGridView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thumbnailsWrapAsTheGridIsWideAndTheGridIsAsTallAsThem_data();
    void thumbnailsWrapAsTheGridIsWideAndTheGridIsAsTallAsThem();
    void keysMoveInsideOpenAndLeave();
    void aClickOpensThePhotoUnderIt();
    void onlyThumbnailsInViewArePicturedAndAChangeRemakesOne();
    void aLongGridScrollsWithThePageAndLetsGoOfFarPictures();
};

void TestPhotoGridView::thumbnailsWrapAsTheGridIsWideAndTheGridIsAsTallAsThem_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("perRow");
    QTest::newRow("one photo") << 1 << 600 << 5;
    QTest::newRow("just one fits") << 3 << 117 << 1;
    QTest::newRow("a pixel short of two") << 3 << 227 << 1;
    QTest::newRow("two exactly") << 5 << 228 << 2;
    QTest::newRow("two and a bit") << 5 << 300 << 2;
    QTest::newRow("three exactly") << 7 << 346 << 3;
    QTest::newRow("four at 480") << 9 << 480 << 4;
    QTest::newRow("narrow window") << 9 << 560 << 4;
    QTest::newRow("wide window") << 30 << 1200 << 10;
}

void TestPhotoGridView::thumbnailsWrapAsTheGridIsWideAndTheGridIsAsTallAsThem()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(int, perRow);
    Page page(count, width);
    QTRY_COMPARE(page.grid->width(), width);
    // 110 square, 8 apart, from the left edge, wrapping where the width runs out.
    for (int row = 0; row < count; ++row)
        QCOMPARE(page.rectOf(row), QRect((row % perRow) * 118, (row / perRow) * 118, 110, 110));
    // As tall as its rows, without the gap under the last: nothing of its own to scroll.
    QTRY_COMPARE(page.grid->height(), page.rectOf(count - 1).bottom() + 1);
    QCOMPARE(page.grid->verticalScrollBar()->maximum(), 0);
    QCOMPARE(page.after->geometry().top(), page.grid->geometry().bottom() + 1 + page.grid->parentWidget()->layout()->spacing());
}

void TestPhotoGridView::keysMoveInsideOpenAndLeave()
{
    Page page(9, 480);
    QSignalSpy opened(page.grid, &PhotoGridView::opened);
    page.grid->setFocus();
    QTRY_VERIFY(page.grid->hasFocus());
    // The keyboard lands on the first photo.
    QCOMPARE(page.grid->currentIndex().row(), 0);
    QTest::keyClick(page.grid, Qt::Key_Right);
    QCOMPARE(page.grid->currentIndex().row(), 1);
    QTest::keyClick(page.grid, Qt::Key_Down);
    QCOMPARE(page.grid->currentIndex().row(), 5);
    QTest::keyClick(page.grid, Qt::Key_End);
    QCOMPARE(page.grid->currentIndex().row(), 8);
    QTest::keyClick(page.grid, Qt::Key_Return);
    test::pressOnRow(page.grid, 3, Qt::Key_Space);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0).front().toInt(), 8);
    QCOMPARE(opened.at(1).front().toInt(), 3);

    // Tab and Shift+Tab leave the grid.
    QTest::keyClick(page.grid, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), page.after);
    page.grid->setFocus();
    QTest::keyClick(page.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), page.before);

    // Each photo is named, the main one as such.
    const QStringList names = test::accessibleRowNames(page.grid);
    QCOMPARE(names.size(), 9);
    QCOMPARE(names.front(), QStringLiteral("Main photo"));
    QCOMPARE(names.back(), QStringLiteral("Photo"));
    // And a screen reader's press opens it, as Enter does.
    QVERIFY(test::pressAccessibleRow(page.grid, 5));
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened.back().front().toInt(), 5);
    QCOMPARE(test::toolTipAt(page.grid, page.rectOf(2).center()), QStringLiteral("Open photo"));
}

void TestPhotoGridView::aClickOpensThePhotoUnderIt()
{
    Page page(9, 480);
    QSignalSpy opened(page.grid, &PhotoGridView::opened);
    test::clickRow(page.grid, 6);
    // Between two thumbnails nothing opens.
    QTest::mouseClick(page.grid->viewport(), Qt::LeftButton, {}, QPoint(114, 50));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().front().toInt(), 6);
}

void TestPhotoGridView::onlyThumbnailsInViewArePicturedAndAChangeRemakesOne()
{
    // 600 photos at 4 a row: 150 rows, far taller than the window.
    Page page(600, 480);
    QTRY_VERIFY(page.grid->picturesMade() > 0);
    const int made = page.grid->picturesMade();
    // The window shows about six rows of four.
    QVERIFY2(made <= 40, qPrintable(QString::number(made)));
    QVERIFY(page.grid->heldPicture(0));
    QVERIFY(!page.grid->heldPicture(599));

    // One photo's file changes: only its picture is made again.
    PhotoPicture *first = page.grid->heldPicture(0);
    std::vector<Thumb> next = thumbs(600);
    next[1].fileName = QStringLiteral("changed.jpg");
    page.model->deliver(next);
    QVERIFY(!page.grid->heldPicture(1));
    page.grid->repaint();
    QCOMPARE(page.grid->picturesMade(), made + 1);
    QCOMPARE(page.grid->heldPicture(0), first);
    QCOMPARE(page.grid->heldPicture(1)->photo().fileName, QStringLiteral("changed.jpg"));

    // A photo added at the end makes no picture while it is out of view.
    next.push_back({QStringLiteral("new"), QStringLiteral("new.jpg")});
    page.model->deliver(next);
    page.grid->repaint();
    QCOMPARE(page.grid->picturesMade(), made + 1);
}

void TestPhotoGridView::aLongGridScrollsWithThePageAndLetsGoOfFarPictures()
{
    // 8,000 photos at 4 a row are 2,000 rows: as tall as they are, the page scrolling them.
    Page page(8000, 480);
    QTRY_VERIFY(page.grid->height() > 2000 * 100);
    QCOMPARE(page.grid->verticalScrollBar()->maximum(), 0);
    QScrollBar *pageBar = page.scroll->verticalScrollBar();
    // The oldest photo can be reached, and the page brings it into view.
    page.grid->setFocus();
    QTest::keyClick(page.grid, Qt::Key_End);
    QCOMPARE(page.grid->currentIndex().row(), 7999);
    QTRY_VERIFY(QRect(page.grid->mapTo(page.scroll->viewport(), page.rectOf(7999).topLeft()), page.rectOf(7999).size())
                    .intersects(page.scroll->viewport()->rect()));
    QTRY_VERIFY(page.grid->heldPicture(7999));
    // Scrolling the page through all of it holds only the pictures near the view.
    for (int value = 0; value <= pageBar->maximum(); value += 500) {
        pageBar->setValue(value);
        page.grid->repaint();
    }
    QVERIFY2(page.grid->picturesMade() > 1000, qPrintable(QString::number(page.grid->picturesMade())));
    QVERIFY2(page.grid->picturesHeld() <= 400, qPrintable(QString::number(page.grid->picturesHeld())));
}

QTEST_MAIN(TestPhotoGridView)
#include "tst_photo_grid_view.moc"
