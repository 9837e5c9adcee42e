#include "support/fixed_clock.h"
#include "support/open_dialog.h"
#include "ui/settings/dedication_dialog.h"
#include "ui/settings/version_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace peld;
using peld::test::openDialog;

class TestVersionTile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheVersion();
    void tapSequences_data();
    void tapSequences();
    void dialogShowsPictureAndDedication();
    void missingPictureLeavesTheText();
};

void TestVersionTile::showsTheVersion()
{
    const test::FixedClock clock;
    VersionTile tile(clock);
    QCOMPARE(tile.title(), QStringLiteral("PELD"));
    QCOMPARE(tile.subtitle(), QStringLiteral("Version 0.46.0 - data is stored locally on this device"));
}

void TestVersionTile::tapSequences_data()
{
    // The gap before each tap in milliseconds, and the taps (1-based) that open the dialog.
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<QList<int>>("opensAt");
    QTest::newRow("five taps 1.9 s apart") << QList<int>{0, 1900, 1900, 1900, 1900} << QList<int>{5};
    QTest::newRow("exactly 2 s still counts") << QList<int>{0, 2000, 2000, 2000, 2000} << QList<int>{5};
    QTest::newRow("slow third tap restarts the run")
        << QList<int>{0, 500, 2100, 500, 500, 500, 500} << QList<int>{7};
    QTest::newRow("after opening, four taps do nothing and the fifth opens again")
        << QList<int>{0, 100, 100, 100, 100, 100, 100, 100, 100, 100} << QList<int>{5, 10};
}

void TestVersionTile::tapSequences()
{
    QFETCH(QList<int>, gaps);
    QFETCH(QList<int>, opensAt);
    test::FixedClock clock;
    QWidget window;
    auto *tile = new VersionTile(clock, &window);
    window.resize(400, 100);
    tile->resize(400, 72);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<int> opened;
    for (int i = 0; i < gaps.size(); ++i) {
        clock.advanceMs(gaps.at(i));
        // An empty part of the row reacts as well as its texts.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 5, tile->height() / 2));
        if (QDialog *dialog = openDialog("dedicationDialog")) {
            opened.append(i + 1);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
            QTRY_VERIFY(!openDialog("dedicationDialog"));
        }
    }
    QCOMPARE(opened, opensAt);
}

void TestVersionTile::dialogShowsPictureAndDedication()
{
    QWidget parent;
    parent.show();
    QFuture<void> closed = showEasterEgg(&parent);
    QDialog *dialog = openDialog("dedicationDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->windowTitle().isEmpty());
    QWidget *picture = dialog->findChild<QWidget *>(QStringLiteral("dedicationPicture"));
    QVERIFY(picture);
    QVERIFY(picture->hasHeightForWidth());
    QCOMPARE(picture->heightForWidth(420), 240);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dedicationText"))->text(), dedicationText());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(closed.isFinished());
}

void TestVersionTile::missingPictureLeavesTheText()
{
    QWidget parent;
    parent.show();
    QFuture<void> closed = showEasterEgg(&parent, QStringLiteral(":/pictures/missing.svg"));
    QDialog *dialog = openDialog("dedicationDialog");
    QVERIFY(dialog);
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("dedicationPicture")));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("dedicationText")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    QTRY_VERIFY(closed.isFinished());
}

QTEST_MAIN(TestVersionTile)
#include "tst_version_tile.moc"
