#include "frame/about/tap_counter.h"
#include "support/fixed_clock.h"

#include <QTest>

using namespace peld;

class TestTapCounter : public QObject {
    Q_OBJECT
private slots:
    // Each sequence lists the gaps before taps 2, 3, ... in milliseconds and which taps
    // answer true.
    void countsQuickTaps_data()
    {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QList<int>>("opening");
        QTest::newRow("five taps 1.9 s apart") << QList<int>{1900, 1900, 1900, 1900} << QList<int>{5};
        QTest::newRow("exactly 2 s still quick") << QList<int>{2000, 2000, 2000, 2000} << QList<int>{5};
        QTest::newRow("one millisecond too slow") << QList<int>{2000, 2001, 100, 100, 100} << QList<int>{};
        QTest::newRow("slow third tap restarts the run")
            << QList<int>{100, 2100, 100, 100, 100, 100} << QList<int>{7};
        QTest::newRow("opens again after five more")
            << QList<int>{100, 100, 100, 100, 100, 100, 100, 100, 100} << QList<int>{5, 10};
        QTest::newRow("four taps do nothing") << QList<int>{100, 100, 100} << QList<int>{};
        QTest::newRow("clock moved back far is a new run")
            << QList<int>{100, -5000, 100, 100, 100, 100} << QList<int>{7};
    }
    void countsQuickTaps()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(QList<int>, opening);
        test::FixedClock clock;
        TapCounter counter;
        QList<int> opened;
        if (counter.tap(clock))
            opened.append(1);
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            clock.advanceMs(gaps.at(i));
            if (counter.tap(clock))
                opened.append(int(i) + 2);
        }
        QCOMPARE(opened, opening);
    }

    void startsEmptyAndResetsAfterOpening()
    {
        test::FixedClock clock;
        TapCounter counter;
        QCOMPARE(counter.requiredTaps(), 5);
        QCOMPARE(counter.window(), std::chrono::milliseconds(2000));
        QCOMPARE(counter.count(), 0);
        QVERIFY(!counter.lastTap());
        for (int i = 0; i < 4; ++i)
            QVERIFY(!counter.tap(clock));
        QCOMPARE(counter.count(), 4);
        QCOMPARE(*counter.lastTap(), clock.nowUtc());
        QVERIFY(counter.tap(clock));
        QCOMPARE(counter.count(), 0);
        QVERIFY(!counter.lastTap());
    }
};

QTEST_GUILESS_MAIN(TestTapCounter)
#include "tst_tap_counter.moc"
