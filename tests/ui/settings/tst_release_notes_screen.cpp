#include "frame/about/release_notes.h"
#include "ui/settings/release_notes_screen.h"
#include "ui/common/theme.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QTest>

using namespace peld;

namespace {

QStringList cellTexts(const QFrame *row)
{
    QStringList texts;
    for (const QLabel *cell : row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts.append(cell->text());
    return texts;
}

QList<int> highlighted(const ReleaseNotesScreen &screen)
{
    QList<int> rows;
    for (int i = 0; i < screen.rows().size(); ++i) {
        if (screen.rows().at(i)->property("role").toString() == QLatin1String("highlight"))
            rows.append(i);
    }
    return rows;
}

} // namespace

class TestReleaseNotesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsEveryReleaseAndMarksTheRunningOne()
    {
        ReleaseNotesScreen screen;
        screen.show();
        QCOMPARE(screen.rows().size(), releaseNotes().size());
        QCOMPARE(screen.rows().size(), 65);
        QCOMPARE(cellTexts(screen.rows().first()),
                 (QStringList{"0.46.0", "1 Dec 2026", "Parking and storage locations; Vehicles by location report"}));
        QCOMPARE(cellTexts(screen.rows().last()), (QStringList{"0.1.0", "14 Oct 2026", "First version"}));
        QCOMPARE(highlighted(screen), QList<int>{0});
        const QList<QLabel *> first = screen.rows().first()->findChildren<QLabel *>();
        QVERIFY(first.at(0)->font().bold());
        QVERIFY(!first.at(1)->font().bold());
        QVERIFY(!screen.rows().at(1)->findChildren<QLabel *>().at(0)->font().bold());

        // The version and date columns line up and are as wide as their widest cell.
        const int versionWidth = first.at(0)->width();
        for (const QFrame *row : screen.rows())
            QCOMPARE(row->findChildren<QLabel *>().at(0)->width(), versionWidth);
    }

    void releasesAreReadOneAtATimeByTheKeys()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *screen = new ReleaseNotesScreen;
        layout->addWidget(before);
        layout->addWidget(screen);
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        const QList<QFrame *> &rows = screen->rows();

        // Each release is one item of one list, read whole.
        QAccessibleInterface *first = QAccessible::queryAccessibleInterface(rows.first());
        QCOMPARE(first->role(), QAccessible::ListItem);
        QCOMPARE(first->text(QAccessible::Name),
                 QStringLiteral("Version 0.46.0, 1 Dec 2026: Parking and storage locations; Vehicles by location "
                                "report, the version you are running"));
        QCOMPARE(QAccessible::queryAccessibleInterface(rows.last())->text(QAccessible::Name),
                 QStringLiteral("Version 0.1.0, 14 Oct 2026: First version"));
        QAccessibleInterface *list = first->parent();
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), int(rows.size()));

        // One Tab stop: Tab comes to the first release and leaves the list at the next Tab.
        const auto inList = [&rows] { return rows.contains(qobject_cast<QFrame *>(QApplication::focusWidget())); };
        before->setFocus();
        for (int i = 0; i < 4 && !inList(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(rows.first()->hasFocus());
        QTest::keyClick(rows.first(), Qt::Key_Down);
        QVERIFY(rows.at(1)->hasFocus());
        QTest::keyClick(rows.at(1), Qt::Key_End);
        QVERIFY(rows.last()->hasFocus());
        QTest::keyClick(rows.last(), Qt::Key_Down);
        QVERIFY(rows.last()->hasFocus());
        QTest::keyClick(rows.last(), Qt::Key_PageUp);
        QVERIFY(rows.at(rows.size() - 11)->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QVERIFY(rows.first()->hasFocus());
        QTest::keyClick(rows.first(), Qt::Key_Up);
        QVERIFY(rows.first()->hasFocus());
        QTest::keyClick(rows.first(), Qt::Key_Down);
        QTest::keyClick(rows.at(1), Qt::Key_Tab);
        QVERIFY(!inList());
        // Back into the list by Shift+Tab: at the release last read, which shows the ring.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(rows.at(1)->hasFocus());
        const QImage drawn = rows.at(1)->grab().toImage();
        const QColor edge = drawn.pixelColor(drawn.width() / 2, int(drawn.devicePixelRatio()));
        QVERIFY2(qAbs(edge.hue() - focusRingColour().hue()) < 12 && edge.saturation() > 60,
                 qPrintable(edge.name()));
    }

    void otherBuildsHighlightTheirRowOrNone_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("listed") << "0.24.2" << QList<int>{int(runningReleaseIndex("0.24.2"))};
        QTest::newRow("not listed") << "0.13.0" << QList<int>{};
    }
    void otherBuildsHighlightTheirRowOrNone()
    {
        QFETCH(QString, running);
        QFETCH(QList<int>, rows);
        ReleaseNotesScreen screen(running);
        QCOMPARE(highlighted(screen), rows);
        for (int row : rows)
            QCOMPARE(cellTexts(screen.rows().at(row)).first(), running);
    }
};

QTEST_MAIN(TestReleaseNotesScreen)
#include "tst_release_notes_screen.moc"
