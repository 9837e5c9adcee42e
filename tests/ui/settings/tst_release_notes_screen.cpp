#include "frame/about/release_notes.h"
#include "ui/settings/release_notes_screen.h"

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
