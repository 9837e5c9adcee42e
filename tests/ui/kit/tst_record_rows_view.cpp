/*
 * Tests a record list view inside a scrolling page: keyboard and page scrolling reach every row,
 * the mouse wheel moves the page, deliveries rebuild only changed rows, clicks and keys act on the
 * right row, rows are named for accessibility, focus moves to a newly shown row, and the focus
 * ring stays clear of the text. Page builds a window in which a QScrollArea holds a 300 px header,
 * a button, a section with the view, a second button and trailing space, and it delivers the
 * records before showing the window. The rows view reads each row's look back through the model at
 * draw time, so the model must exist before the view is built.
 */
#include "support/record_rows.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_rows_view.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QPainter>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>

using namespace peld;

namespace {

// Equality is defaulted, so two items compare equal only when both the id and the text match.
struct Item {
    QString id;
    QString text;
    friend bool operator==(const Item &, const Item &) = default;
};

// Ids run "0" to "count-1" and texts read "<prefix> <i>", so items(2) gives {"0","Record 0"} and
// {"1","Record 1"}; a count of zero or less gives an empty list.
std::vector<Item> items(int count, const QString &prefix = QStringLiteral("Record"))
{
    std::vector<Item> list;
    for (int i = 0; i < count; ++i)
        list.push_back({QString::number(i), QStringLiteral("%1 %2").arg(prefix).arg(i)});
    return list;
}

// Empty icon, the text as title, and a subtitle built from the id: {"3","Record 3"} becomes title
// "Record 3" and subtitle "Second line of 3", which everyRowIsNamed later expects spoken as
// "Record 3, Second line of 3".
RowLook lookOf(const Item &item) { return {QString(), item.text, QStringLiteral("Second line of ") + item.id}; }

// A page as the vehicle page is: something above the list, the list, something below,
// all in a scrolling area.
struct Page {
    // Owns every other widget through parenting, so destroying the Page destroys the model, the
    // view and the buttons.
    QWidget window;
    // The focusable widgets just before and just after the list, used as targets for Tab and
    // Shift+Tab.
    QPushButton *before;
    QPushButton *after;
    QScrollArea *scroll;
    RecordListModel<Item> *model;
    RecordRowsView *rows;

    explicit Page(int count)
        : before(new QPushButton(QStringLiteral("Before"))), after(new QPushButton(QStringLiteral("After"))),
          scroll(new QScrollArea)
    {
        // Parented to the window so it is destroyed with it; the function gives each record's
        // spoken text.
        model = new RecordListModel<Item>([](const Item &item) { return spokenText(lookOf(item)); }, &window);
        // The lambda captures this and reads model when a row is drawn, so model has to be
        // assigned on the line above.
        rows = new RecordRowsView(model, [this](int row) { return lookOf(model->at(row)); });
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *header = new QLabel(QStringLiteral("Header"));
        // A fixed 300 px header starts the list below the top of the page, so reaching the list
        // takes page scrolling.
        header->setFixedHeight(300);
        column->addWidget(header);
        column->addWidget(before);
        // In a section of its own, as on the vehicle page.
        auto *section = new QWidget;
        auto *sectionColumn = new QVBoxLayout(section);
        // Zero margins line the rows up with the section's edges.
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->addWidget(new QLabel(QStringLiteral("No records yet.")));
        sectionColumn->addWidget(rows);
        column->addWidget(section);
        column->addWidget(after);
        column->addSpacing(88);
        scroll->setWidget(page);
        // With a resizable widget the page follows the viewport's width while its height follows
        // its content, so the page's own bar scrolls a tall list.
        scroll->setWidgetResizable(true);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(scroll);
        // 600x500 is smaller than the list once there are a page full of rows or more.
        window.resize(600, 500);
        // Delivering before show lets the first layout already hold every row.
        model->deliver(items(count));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Whether `row` lies inside what the page shows, with text painted in it.
    bool shows(int row) const
    {
        // Taken in the list viewport's coordinates.
        const QRect at = rows->visualRect(model->index(row));
        // A row that is cut off by the list's own viewport does not count as shown.
        if (!rows->viewport()->rect().contains(at))
            return false;
        // The row's top-left is mapped into the scroll area's viewport, so the second check also
        // requires the page's scroll to bring the row into view.
        const QRect inPage(rows->viewport()->mapTo(scroll->viewport(), at.topLeft()), at.size());
        if (!scroll->viewport()->rect().contains(inPage))
            return false;
        // Any pixel darker than gray 128 counts as painted text; a row that is in view but blank
        // returns false.
        const QImage shot = rows->viewport()->grab(at).toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128)
                    return true;
        return false;
    }
};

} // namespace

class TestRecordRowsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRowIsReachableAndDrawn_data();
    void everyRowIsReachableAndDrawn();
    void theWheelScrollsThePageOverTheList();
    void aDeliveryMakesOnlyTheRowsItChanges();
    void keysStayWithTheRows();
    void aClickActsWhereItIsLetGo_data();
    void aClickActsWhereItIsLetGo();
    void everyRowIsNamed();
    void theKeyboardGoesToTheNewRowOnceShown();
    void theRingNeverTouchesTheText_data();
    void theRingNeverTouchesTheText();
};

void TestRecordRowsView::everyRowIsReachableAndDrawn_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few") << 3;
    QTest::newRow("a page full") << 50;
    // Far taller than the page's view: the page scrolls it.
    QTest::newRow("thirty thousand") << 30000;
}

// End must make the last row current and bring it into view, Home the first, and the page's own
// bar must also reach the last row.
void TestRecordRowsView::everyRowIsReachableAndDrawn()
{
    QFETCH(int, count);
    Page page(count);
    page.rows->setFocus();
    QTest::keyClick(page.rows, Qt::Key_End);
    // Scrolling that follows the key can be queued; QTRY_VERIFY below keeps retrying until the
    // page has settled.
    QCoreApplication::processEvents();
    QCOMPARE(page.rows->currentIndex().row(), count - 1);
    QTRY_VERIFY(page.shows(count - 1));
    QTest::keyClick(page.rows, Qt::Key_Home);
    QCoreApplication::processEvents();
    QCOMPARE(page.rows->currentIndex().row(), 0);
    QTRY_VERIFY(page.shows(0));
    // The page's own scroll bar reaches the bottom of the list.
    page.scroll->verticalScrollBar()->setValue(page.scroll->verticalScrollBar()->maximum());
    page.rows->scrollToBottom();
    QCoreApplication::processEvents();
    QTRY_VERIFY(page.shows(count - 1));
    // Either the list stays at most 640 px tall, or it is exactly as tall as its rows: with 30000
    // rows its height must be 30000 * rowHeight, so a long list never scrolls inside itself.
    QVERIFY(page.rows->height() <= 640 || count * page.rows->rowHeight() == page.rows->height());
}

namespace {
// Builds a wheel event at the widget's centre with an angle delta of -120 per step, one downward
// notch each, and with no pixel delta.
void turnWheel(QWidget *over, int steps)
{
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the window system: Qt hands on only such wheel turns to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Goes through the application's notify, so a wheel event the list ignores travels on to the
    // scroll area as real input would.
    qApp->notify(over, &wheel);
}
} // namespace

void TestRecordRowsView::theWheelScrollsThePageOverTheList()
{
    // Thirty thousand rows: as tall as they are, with nothing of the list's own to scroll.
    Page page(30000);
    QScrollBar *pageBar = page.scroll->verticalScrollBar();
    QScrollBar *listBar = page.rows->verticalScrollBar();
    // A maximum of 0 means the list has nothing of its own to scroll; every turn of the wheel must
    // go to the page.
    QCOMPARE(listBar->maximum(), 0);
    QCOMPARE(page.rows->height(), 30000 * page.rows->rowHeight());
    // Starts the page 1000 px into the list, so the list fills the view and the page can still
    // scroll further down.
    pageBar->setValue(page.rows->mapTo(page.scroll->widget(), QPoint(0, 0)).y() + 1000);
    // Without the keyboard and with it, the wheel over the list moves the page.
    for (QWidget *focused : {static_cast<QWidget *>(page.before), static_cast<QWidget *>(page.rows)}) {
        focused->setFocus();
        QCoreApplication::processEvents();
        const int pageAt = pageBar->value();
        turnWheel(page.rows->viewport(), 1);
        // On failure the message shows the starting value and the page bar's maximum.
        QVERIFY2(pageBar->value() > pageAt, qPrintable(QStringLiteral("%1 of %2").arg(pageAt).arg(pageBar->maximum())));
        QCOMPARE(listBar->value(), 0);
    }
}

void TestRecordRowsView::aDeliveryMakesOnlyTheRowsItChanges()
{
    Page page(100);
    QCOMPARE(page.rows->looks().size(), 100);
    // rowsMade counts the row looks built so far; the first delivery builds one per row.
    QCOMPARE(page.rows->rowsMade(), 100);
    // One record added at the top, one changed, one moved to the end.
    std::vector<Item> next = items(100);
    next.at(10).text = QStringLiteral("Changed");
    // Moves record 20 to the end, so the last title becomes "Record 20".
    std::rotate(next.begin() + 20, next.begin() + 21, next.end());
    // The inserted record shifts every index by one, so the changed record 10 is then found at 11.
    next.insert(next.begin(), Item{QStringLiteral("new"), QStringLiteral("Added")});
    page.model->deliver(next);
    const QList<RowLook> shown = page.rows->looks();
    // 100 + 2: only the added row and the changed row are built; the moved row keeps its look.
    QCOMPARE(page.rows->rowsMade(), 102);
    QCOMPARE(shown.size(), 101);
    QCOMPARE(shown.front().title, QStringLiteral("Added"));
    QCOMPARE(shown.at(11).title, QStringLiteral("Changed"));
    QCOMPARE(shown.back().title, QStringLiteral("Record 20"));
    QCOMPARE(page.rows->height(), 101 * page.rows->rowHeight());
    // Something all rows show (the unit) makes them all again.
    page.rows->remakeAll();
    (void)page.rows->looks();
    // 102 + 101: after remakeAll, reading the looks rebuilds all 101 rows.
    QCOMPARE(page.rows->rowsMade(), 203);
}

// An action fires only when the press and the release land on the same target; -1 in opens or
// deletes means that signal must not fire, any other value is the row it must carry.
void TestRecordRowsView::aClickActsWhereItIsLetGo_data()
{
    // Where the press and the release are: on a row's lines or its end button.
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<bool>("pressOnButton");
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<bool>("releaseOnButton");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("deletes");

    QTest::newRow("row") << 1 << false << 1 << false << Qt::LeftButton << 1 << -1;
    // A release on the row's own end button still counts as a click on that row.
    QTest::newRow("row, let go on its button") << 1 << false << 1 << true << Qt::LeftButton << 1 << -1;
    QTest::newRow("row, let go on another") << 1 << false << 2 << false << Qt::LeftButton << -1 << -1;
    QTest::newRow("button") << 2 << true << 2 << true << Qt::LeftButton << -1 << 2;
    QTest::newRow("button, let go beside it") << 2 << true << 2 << false << Qt::LeftButton << -1 << -1;
    QTest::newRow("button, let go on another's") << 2 << true << 3 << true << Qt::LeftButton << -1 << -1;
    QTest::newRow("right button") << 1 << false << 1 << false << Qt::RightButton << -1 << -1;
}

void TestRecordRowsView::aClickActsWhereItIsLetGo()
{
    QFETCH(int, pressRow);
    QFETCH(bool, pressOnButton);
    QFETCH(int, releaseRow);
    QFETCH(bool, releaseOnButton);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, opens);
    QFETCH(int, deletes);

    Page page(5);
    QSignalSpy opened(page.rows, &RecordRowsView::opened);
    QSignalSpy deleted(page.rows, &RecordRowsView::deleteRequested);
    // Button points use the centre of endButtonRect; row points sit 40 px in from the cell's left
    // at mid-height, on the lines and clear of the button.
    const auto pointOn = [&page](int row, bool onButton) {
        if (onButton)
            return page.rows->endButtonRect(row).center();
        const QRect cell = page.rows->visualRect(page.model->index(row, 0));
        return QPoint(cell.left() + 40, cell.center().y());
    };
    QTest::mousePress(page.rows->viewport(), button, {}, pointOn(pressRow, pressOnButton));
    QTest::mouseRelease(page.rows->viewport(), button, {}, pointOn(releaseRow, releaseOnButton));

    // At most one signal is expected per press and release pair.
    QCOMPARE(opened.size(), opens < 0 ? 0 : 1);
    if (opens >= 0)
        QCOMPARE(opened.front().front().toInt(), opens);
    QCOMPARE(deleted.size(), deletes < 0 ? 0 : 1);
    if (deletes >= 0)
        QCOMPARE(deleted.front().front().toInt(), deletes);
}

void TestRecordRowsView::keysStayWithTheRows()
{
    Page page(5);
    QSignalSpy opened(page.rows, &RecordRowsView::opened);
    QSignalSpy deleted(page.rows, &RecordRowsView::deleteRequested);
    // The page's own Delete (the vehicle's) does not fire over a row.
    auto *pageDelete = new QShortcut(QKeySequence::Delete, &page.window);
    pageDelete->setContext(Qt::WindowShortcut);
    QSignalSpy pageDeleted(pageDelete, &QShortcut::activated);

    // Pressing Down on row 2 makes row 3 current; Return and Delete below then act on row 3.
    test::pressOnRow(page.rows, 2, Qt::Key_Down);
    QCOMPARE(page.rows->currentIndex().row(), 3);
    QTest::keyClick(page.rows, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().front().toInt(), 3);
    QTest::keyClick(page.rows, Qt::Key_Delete);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.front().front().toInt(), 3);
    QCOMPARE(pageDeleted.size(), 0);
    test::clickEndButton(page.rows, 1);
    QCOMPARE(deleted.size(), 2);
    QCOMPARE(deleted.back().front().toInt(), 1);
    // The end button's tooltip names its action.
    QCOMPARE(test::toolTipAt(page.rows, page.rows->endButtonRect(1).center()), QStringLiteral("Delete record"));

    // Tab and Shift+Tab leave the list; the arrows stay in it.
    page.rows->setFocus();
    QTest::keyClick(page.rows, Qt::Key_Tab);
    // QTRY because the change of focus can take effect a little later.
    QTRY_COMPARE(QApplication::focusWidget(), page.after);
    page.rows->setFocus();
    QTest::keyClick(page.rows, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), page.before);
}

void TestRecordRowsView::everyRowIsNamed()
{
    Page page(4);
    page.rows->setAccessibleName(QStringLiteral("Service history"));
    // Each row's name is its title and subtitle joined by ", ".
    QCOMPARE(test::accessibleRowNames(page.rows),
             (QStringList{QStringLiteral("Record 0, Second line of 0"), QStringLiteral("Record 1, Second line of 1"),
                          QStringLiteral("Record 2, Second line of 2"), QStringLiteral("Record 3, Second line of 3")}));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page.rows);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Service history"));
    QCOMPARE(list->role(), QAccessible::List);

    // Each row is a list item that a screen reader presses to open it, as Enter does.
    QSignalSpy opened(page.rows, &RecordRowsView::opened);
    QAccessibleInterface *row = list->child(2);
    QCOMPARE(row->role(), QAccessible::ListItem);
    // The child's index has to round-trip through indexOfChild.
    QCOMPARE(list->indexOfChild(row), 2);
    QVERIFY(row->state().focusable && row->state().selectable);
    // The accessible press makes the row current as well as opening it.
    QVERIFY(test::pressAccessibleRow(page.rows, 2));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().front().toInt(), 2);
    QCOMPARE(page.rows->currentIndex().row(), 2);

    // The keyboard on a row: that row is the list's focused child.
    page.rows->setFocus();
    QTRY_VERIFY(page.rows->hasFocus());
    // focusChild has to be the interface for the current row.
    QCOMPARE(list->focusChild(), list->child(2));
    QVERIFY(list->child(2)->state().focused);

    // A row that went away leaves the row after it in its place, named as that one.
    std::vector<Item> without = items(4);
    without.erase(without.begin() + 1);
    page.model->deliver(without);
    // After record 1 is removed, index 1 names record 2, and pressing it opens row 1.
    QCOMPARE(list->childCount(), 3);
    QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("Record 2, Second line of 2"));
    QVERIFY(test::pressAccessibleRow(page.rows, 1));
    QCOMPARE(opened.back().front().toInt(), 1);
}

void TestRecordRowsView::theKeyboardGoesToTheNewRowOnceShown()
{
    Page page(3);
    page.before->setFocus();
    QTRY_VERIFY(page.before->hasFocus());

    // The next change does not bring a new record: the keyboard stays, and stops waiting.
    page.rows->focusNewRowOnceShown();
    std::vector<Item> changed = items(3);
    changed[2].text = QStringLiteral("Changed");
    page.model->deliver(changed);
    QCoreApplication::processEvents();
    std::vector<Item> grown = changed;
    grown.insert(grown.begin() + 1, Item{QStringLiteral("later"), QStringLiteral("Later")});
    page.model->deliver(grown);
    QCoreApplication::processEvents();
    QVERIFY(page.before->hasFocus());

    // The record saved comes between the others: its row takes the keyboard.
    page.rows->focusNewRowOnceShown();
    std::vector<Item> saved = grown;
    saved.erase(saved.begin());
    saved.insert(saved.begin() + 2, Item{QStringLiteral("saved"), QStringLiteral("Saved")});
    page.model->deliver(saved);
    QTRY_VERIFY(page.rows->hasFocus());
    QCOMPARE(page.rows->currentIndex().data(RecordListModelBase::IdRole).toString(), QStringLiteral("saved"));
    QVERIFY(QAccessible::queryAccessibleInterface(page.rows)->child(2)->state().focused);

    // The owner went on to a control outside the list's section while the save ran: the
    // record that then comes leaves the keyboard where they took it.
    page.rows->focusNewRowOnceShown();
    // Focus moves outside the list's section before the record arrives.
    page.after->setFocus();
    QTRY_VERIFY(page.after->hasFocus());
    std::vector<Item> another = saved;
    another.push_back(Item{QStringLiteral("slow"), QStringLiteral("Slow")});
    page.model->deliver(another);
    // Processing events twice leaves room for any queued move of focus before the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(page.after->hasFocus());
    QCOMPARE(page.rows->currentIndex().data(RecordListModelBase::IdRole).toString(), QStringLiteral("saved"));
}

// Row margin, subtitle drop and whether an icon is shown, in the settings used by several lists.
void TestRecordRowsView::theRingNeverTouchesTheText_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("drop");
    QTest::addColumn<bool>("icon");
    QTest::newRow("as the service history") << 6 << 1 << true;
    QTest::newRow("as the fuel log") << 4 << 1 << true;
    QTest::newRow("no margin, no icon") << 0 << 1 << false;
    QTest::newRow("as the documents") << 4 << 0 << true;
}

// The keyboard's ring round a row, drawn on what the row shows without it, keeps a pixel
// clear of every pixel of the row's text and icon, however small the row's margin.
void TestRecordRowsView::theRingNeverTouchesTheText()
{
    QFETCH(int, margin);
    QFETCH(int, drop);
    QFETCH(bool, icon);
    QWidget window;
    auto *model = new RecordListModel<Item>([](const Item &item) { return spokenText(lookOf(item)); }, &window);
    // Both lines start with tall and descending glyphs and run 20 repeats past the row's width, so
    // ink reaches the row's top, bottom and right.
    auto *rows = new RecordRowsView(model, [&](int row) {
        RowLook look = lookOf(model->at(row));
        look.title = QStringLiteral("Wg|jy ") + look.title + QStringLiteral(" gjpqy").repeated(20);
        look.subtitle = QStringLiteral("Qg|jy ") + look.subtitle + QStringLiteral(" gjpqy").repeated(20);
        if (icon)
            look.icon = QStringLiteral("build");
        return look;
    }, RecordRowsView::End::remove);
    rows->setRowMargin(margin);
    rows->setSubtitleDrop(drop);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(rows);
    window.resize(500, 300);
    model->deliver(items(2));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect at = rows->visualRect(model->index(0));
    // The first grab is taken without focus so that it shows no ring.
    rows->clearFocus();
    QCoreApplication::processEvents();
    // On the page's white: the rows have no background of their own.
    const auto onWhite = [](const QImage &image) {
        QImage out(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter(&out).drawImage(0, 0, image);
        return out;
    };
    const QImage plain = onWhite(rows->viewport()->grab(at).toImage());
    rows->setFocus();
    rows->setCurrentIndex(model->index(0));
    QTRY_VERIFY(rows->hasFocus());
    QCoreApplication::processEvents();
    const QImage ringed = onWhite(rows->viewport()->grab(at).toImage());
    QCOMPARE(plain.size(), ringed.size());
    // Ink means gray below 150 in the unfocused grab.
    const auto ink = [&plain](int x, int y) { return qGray(plain.pixel(x, y)) < 150; };
    // Ring means a change of more than 40 in gray between the two grabs; points outside the image
    // never count.
    const auto ring = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < plain.width() && y < plain.height() &&
               std::abs(qGray(ringed.pixel(x, y)) - qGray(plain.pixel(x, y))) > 40;
    };
    int inked = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (!ink(x, y))
                continue;
            ++inked;
            // For every ink pixel, none of its eight neighbours may be ring, so at least one clear
            // pixel separates the two.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    QVERIFY2(!ring(x + dx, y + dy), qPrintable(QStringLiteral("text at %1,%2 touches the ring in a row %3 high")
                                                                 .arg(x).arg(y).arg(plain.height())));
        }
    // Guards against a row that drew no text, which would make the loop pass trivially.
    QVERIFY(inked > 0);
}

QTEST_MAIN(TestRecordRowsView)
#include "tst_record_rows_view.moc"
