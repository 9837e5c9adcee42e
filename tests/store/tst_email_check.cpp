/*
 * Data-driven Qt test of isPlausibleEmail. Each row pairs an input text with whether it should be
 * accepted, and the one test slot fetches both columns and compares them. The rows show which
 * inputs are accepted and which are rejected. Whitespace around the address is ignored, including
 * Unicode spaces. A space inside, a second @, an empty part before the @, a missing or final point
 * after the @, and an empty string are all rejected.
 */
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
        // A line break followed by more text counts as inside the address, so trimming only the
        // ends does not save it.
        QTest::newRow("final newline inside") << "owner@example.com\nx" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no-break space inside") << QStringLiteral("own\u00A0er@example.com") << false;
        QTest::newRow("em space inside") << QStringLiteral("owner@exa\u2003mple.com") << false;
        QTest::newRow("ideographic space inside") << QStringLiteral("owner@example.\u3000com") << false;
        // Leading and trailing no-break and ideographic spaces are trimmed like ASCII whitespace,
        // unlike the same characters placed inside the address.
        QTest::newRow("no-break spaces around") << QStringLiteral("\u00A0owner@example.com\u3000") << true;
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
