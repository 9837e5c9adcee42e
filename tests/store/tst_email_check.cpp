#include "store/email_check.h"

#include <QTest>

using namespace peld;

class TestEmailCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plausible_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << "owner@example.co.uk" << true;
        QTest::newRow("spaces around") << "  owner@example.com \n" << true;
        QTest::newRow("no point after @") << "owner@example" << false;
        QTest::newRow("point only before @") << "own.er@example" << false;
        QTest::newRow("space inside") << "own er@example.com" << false;
        QTest::newRow("two @") << "owner@home@example.com" << false;
        QTest::newRow("nothing before @") << "@example.com" << false;
        QTest::newRow("ends with point") << "owner@example." << false;
        QTest::newRow("final newline inside") << "owner@example.com\nx" << false;
        QTest::newRow("empty") << "" << false;
    }
    void plausible()
    {
        QFETCH(QString, text);
        QFETCH(bool, plausible);
        QCOMPARE(isPlausibleEmail(text), plausible);
    }
};

QTEST_GUILESS_MAIN(TestEmailCheck)
#include "tst_email_check.moc"
