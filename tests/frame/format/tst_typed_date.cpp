#include "frame/format/typed_date.h"

#include <QTest>

using namespace peld;

// A date as the owner types it, in the order of their locale.
class TestTypedDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderHintAndText_data();
    void orderHintAndText();
    void parse_data();
    void parse();
};

void TestTypedDate::orderHintAndText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("text");
    QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "dmy" << "DD/MM/YYYY"
                                    << "05/03/2027";
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << "mdy" << "MM/DD/YYYY"
                                   << "03/05/2027";
    QTest::newRow("Sweden") << QLocale(QLocale::Swedish, QLocale::Sweden) << "ymd" << "YYYY-MM-DD" << "2027-03-05";
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << "dmy" << "DD.MM.YYYY" << "05.03.2027";
}

void TestTypedDate::orderHintAndText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, order);
    QFETCH(QString, hint);
    QFETCH(QString, text);
    const TypedDate typed(locale);
    QCOMPARE(typed.order(), order);
    QCOMPARE(typed.hint(), hint);
    QCOMPARE(typed.text(QDate(2027, 3, 5)), text);
    // What it writes, it reads back.
    QCOMPARE(typed.parse(text), std::optional<QDate>(QDate(2027, 3, 5)));
    QCOMPARE(typed.text(QDate()), QString());
}

void TestTypedDate::parse_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("day"); // invalid: nothing
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale sweden(QLocale::Swedish, QLocale::Sweden);
    QTest::newRow("slashes") << uk << "14/03/2027" << QDate(2027, 3, 14);
    QTest::newRow("no leading zeros") << uk << "1/4/2027" << QDate(2027, 4, 1);
    QTest::newRow("dots") << uk << "14.3.2027" << QDate(2027, 3, 14);
    QTest::newRow("spaces") << uk << " 14 3 2027 " << QDate(2027, 3, 14);
    QTest::newRow("dashes") << uk << "14-03-2027" << QDate(2027, 3, 14);
    QTest::newRow("digits alone") << uk << "14032027" << QDate(2027, 3, 14);
    QTest::newRow("month first") << us << "3/14/2027" << QDate(2027, 3, 14);
    QTest::newRow("month first, digits alone") << us << "03142027" << QDate(2027, 3, 14);
    QTest::newRow("year first") << sweden << "2027-03-14" << QDate(2027, 3, 14);
    QTest::newRow("year first, digits alone") << sweden << "20270314" << QDate(2027, 3, 14);
    QTest::newRow("29 February of a leap year") << uk << "29/02/2028" << QDate(2028, 2, 29);
    QTest::newRow("29 February of another year") << uk << "29/02/2027" << QDate();
    QTest::newRow("day 32") << uk << "32/01/2027" << QDate();
    QTest::newRow("month 13") << uk << "01/13/2027" << QDate();
    QTest::newRow("the other order") << uk << "03/14/2027" << QDate();
    QTest::newRow("two-digit year") << uk << "14/03/27" << QDate();
    QTest::newRow("five-digit year") << uk << "14/03/20270" << QDate();
    QTest::newRow("two groups") << uk << "14/03" << QDate();
    QTest::newRow("four groups") << uk << "14/03/2027/1" << QDate();
    QTest::newRow("letters") << uk << "14 Mar 2027" << QDate();
    QTest::newRow("other digits") << uk << QString::fromUtf8("١٤/٠٣/٢٠٢٧") << QDate();
    QTest::newRow("nothing") << uk << "" << QDate();
}

void TestTypedDate::parse()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QDate, day);
    const std::optional<QDate> parsed = TypedDate(locale).parse(typed);
    QCOMPARE(parsed, day.isValid() ? std::optional<QDate>(day) : std::nullopt);
}

QTEST_GUILESS_MAIN(TestTypedDate)
#include "tst_typed_date.moc"
