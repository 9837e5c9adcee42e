/*
 * Checks the currency table and the money text helpers against fixed rows. The helpers format
 * minor units with a currency's symbol, strip symbols, parse pound text into pence and back, and
 * format plain numbers. Most tests are data-driven: each _data method lists rows of input with the
 * exact string or optional pence expected, and its paired method fetches a row and compares. The
 * rows cover the qint64 limits, blank and malformed input, and the order in which symbols are
 * removed.
 */
#include "core/currency.h"
#include "core/money_text.h"
#include "core/number_format.h"

#include <QTest>

#include <limits>

using namespace peld;

// Lets std::optional<qint64> serve as a QTest data column for parse results, where std::nullopt
// means the text was rejected.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestMoneyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currencyTable();
    void currencyFromCode_data();
    void currencyFromCode();
    void formatMoneyIn_data();
    void formatMoneyIn();
    void stripCurrencySymbols_data();
    void stripCurrencySymbols();
    void poundsToPence_data();
    void poundsToPence();
    void poundsToPenceRemovesLongerSymbolsFirstWhateverTheOrderGiven();
    void penceToPoundsText_data();
    void penceToPoundsText();
    void plainNumberFormat_data();
    void plainNumberFormat();
};

void TestMoneyText::currencyTable()
{
    QStringList rows;
    // Each row joins code, name, symbol and minor unit; the CHF and kr symbols keep a trailing
    // space, as in "CHF |Rp".
    for (const Currency &c : currencies())
        rows << QStringLiteral("%1|%2|%3|%4").arg(c.code, c.name, c.symbol, c.minorUnit);
    QCOMPARE(rows, QStringList({
                       QStringLiteral("GBP|Pound sterling|£|p"),
                       QStringLiteral("EUR|Euro|€|c"),
                       QStringLiteral("USD|US dollar|$|c"),
                       QStringLiteral("CAD|Canadian dollar|CA$|c"),
                       QStringLiteral("AUD|Australian dollar|A$|c"),
                       QStringLiteral("NZD|New Zealand dollar|NZ$|c"),
                       QStringLiteral("CHF|Swiss franc|CHF |Rp"),
                       QStringLiteral("SEK|Swedish krona|kr |öre"),
                       QStringLiteral("NOK|Norwegian krone|kr |øre"),
                       QStringLiteral("DKK|Danish krone|kr |øre"),
                   }));
    // sign() gives the symbol without its trailing space.
    QCOMPARE(peld::currencyFromCode(QStringLiteral("CHF")).sign(), QStringLiteral("CHF"));
    // The symbol list holds each sign once, so kr appears once for three currencies. Signs run
    // longest first, with equal lengths in table order: CA$, NZ$, CHF, then A$, kr, then the
    // single characters.
    QCOMPARE(currencySymbols(), QStringList({QStringLiteral("CA$"), QStringLiteral("NZ$"), QStringLiteral("CHF"),
                                             QStringLiteral("A$"), QStringLiteral("kr"), QStringLiteral("£"),
                                             QStringLiteral("€"), QStringLiteral("$")}));
}

void TestMoneyText::currencyFromCode_data()
{
    // A false present passes std::nullopt rather than an empty string, so both the absent and the
    // empty code are covered.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("EUR") << true << "EUR" << "EUR";
    QTest::newRow("DKK, the last row") << true << "DKK" << "DKK";
    // Codes match only exactly; lower-case, unknown, empty and absent codes all fall back to GBP,
    // the first table row.
    QTest::newRow("small letters") << true << "eur" << "GBP";
    QTest::newRow("unknown") << true << "JPY" << "GBP";
    QTest::newRow("empty") << true << "" << "GBP";
    QTest::newRow("absent") << false << "" << "GBP";
}

void TestMoneyText::currencyFromCode()
{
    QFETCH(bool, present);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    const Currency c = peld::currencyFromCode(present ? std::optional<QString>(code) : std::nullopt);
    QCOMPARE(c.code, expected);
}

void TestMoneyText::formatMoneyIn_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("minor");
    QTest::addColumn<QString>("expected");
    // Minor units become two decimals with comma grouping; the minus goes before the symbol, so
    // -500 gives -£5.00 and -5 gives -£0.05.
    QTest::newRow("zero") << "GBP" << qint64(0) << "£0.00";
    QTest::newRow("five pence") << "GBP" << qint64(5) << "£0.05";
    QTest::newRow("grouped") << "GBP" << qint64(123456) << "£1,234.56";
    QTest::newRow("negative") << "GBP" << qint64(-500) << "-£5.00";
    QTest::newRow("negative pence only") << "GBP" << qint64(-5) << "-£0.05";
    // A symbol with a trailing space keeps it, so 1250 in CHF becomes "CHF 12.50".
    QTest::newRow("CHF keeps its space") << "CHF" << qint64(1250) << "CHF 12.50";
    QTest::newRow("CAD thousand") << "CAD" << qint64(100000) << "CA$1,000.00";
    QTest::newRow("kr") << "SEK" << qint64(9950) << "kr 99.50";
    QTest::newRow("millions") << "EUR" << qint64(123456789012) << "€1,234,567,890.12";
    // The exact last digits of the qint64 maximum show that no step rounds through a double. The
    // minimum's magnitude, 9223372036854775808, is one more than qint64 can hold, yet its digits
    // come out whole.
    QTest::newRow("beyond a double's exact range")
        << "GBP" << std::numeric_limits<qint64>::max() << "£92,233,720,368,547,758.07";
    QTest::newRow("most negative")
        << "GBP" << std::numeric_limits<qint64>::min() << "-£92,233,720,368,547,758.08";
}

void TestMoneyText::formatMoneyIn()
{
    QFETCH(QString, code);
    QFETCH(qint64, minor);
    QFETCH(QString, expected);
    QCOMPARE(peld::formatMoneyIn(peld::currencyFromCode(code), minor), expected);
}

void TestMoneyText::stripCurrencySymbols_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Symbols are removed wherever they occur, but the spaces around them stay, so "NZ$ 5" leaves
    // " 5".
    QTest::newRow("CA$ whole") << "CA$12.50" << "12.50";
    QTest::newRow("NZ$ keeps the space") << "NZ$ 5" << " 5";
    QTest::newRow("kr keeps comma") << "kr 99,50" << " 99,50";
    // Matching is case-sensitive, so "chf" is left alone.
    QTest::newRow("case matters") << "chf 10" << "chf 10";
    QTest::newRow("CHF") << "CHF 12.50" << " 12.50";
    // A$ is removed whole before $ can match inside it; removing $ first would leave "A1 2".
    QTest::newRow("A$ and $") << "A$1 $2" << "1 2";
    QTest::newRow("several") << "£1€2$3" << "123";
    QTest::newRow("nothing to remove") << "12,345.6" << "12,345.6";
}

void TestMoneyText::stripCurrencySymbols()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(peld::stripCurrencySymbols(text), expected);
}

void TestMoneyText::poundsToPence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("expected");
    const std::optional<qint64> none;
    // Parsing drops symbols, grouping commas and spaces, then reads at most nine whole digits and
    // one or two decimals. For example, "12.5" is 12 pounds 50 pence, 1250, and " 12 500 " becomes
    // 1250000.
    QTest::newRow("whole") << "12" << std::optional<qint64>(1200);
    QTest::newRow("one decimal is tens of pence") << "12.5" << std::optional<qint64>(1250);
    QTest::newRow("two decimals") << "12.05" << std::optional<qint64>(1205);
    QTest::newRow("grouping and symbol") << "£1,234.56" << std::optional<qint64>(123456);
    QTest::newRow("CA$ with space") << "CA$ 12.50" << std::optional<qint64>(1250);
    QTest::newRow("CHF") << "CHF 12.50" << std::optional<qint64>(1250);
    QTest::newRow("spaces inside") << " 12 500 " << std::optional<qint64>(1250000);
    QTest::newRow("nine digits") << "999999999.99" << std::optional<qint64>(99999999999);
    // The rejected rows are a tenth whole digit, a third decimal, a point without digits on both
    // sides, blank text, a minus sign, letters, a symbol in the wrong case, non-ASCII digits, and
    // a newline or tab.
    QTest::newRow("ten digits") << "1000000000" << none;
    QTest::newRow("three decimals") << "12.505" << none;
    QTest::newRow("trailing point") << "12." << none;
    QTest::newRow("leading point") << ".5" << none;
    QTest::newRow("point alone") << "." << none;
    QTest::newRow("blank") << "   " << none;
    QTest::newRow("negative") << "-5" << none;
    QTest::newRow("letters") << "12a" << none;
    QTest::newRow("small-letter symbol") << "chf 12" << none;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << none;
    QTest::newRow("final newline") << "12\n" << none;
    QTest::newRow("tab") << "1\t2" << none;
}

void TestMoneyText::poundsToPence()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(peld::poundsToPence(text), expected);
    // isValidPounds accepts whatever poundsToPence parses, plus text that trims to nothing, so "
    // " is valid with no amount. "12\n" trims to "12", which is not empty, so it stays invalid.
    QCOMPARE(peld::isValidPounds(text), expected.has_value() || text.trimmed().isEmpty());
}

void TestMoneyText::poundsToPenceRemovesLongerSymbolsFirstWhateverTheOrderGiven()
{
    // The list is given shortest first, yet "CA$12.50" still parses; removing "$" first would
    // leave "CA12.50", which fails on its letters.
    const QStringList shortFirst{QStringLiteral("$"), QStringLiteral("A$"), QStringLiteral("CA$")};
    QCOMPARE(peld::poundsToPence(QStringLiteral("CA$12.50"), shortFirst), std::optional<qint64>(1250));
    // Only the given symbols count.
    QCOMPARE(peld::poundsToPence(QStringLiteral("£12"), shortFirst), std::nullopt);
    // With an empty symbol list nothing is stripped, yet blank text still counts as valid.
    QCOMPARE(peld::poundsToPence(QStringLiteral("£12"), {}), std::nullopt);
    QVERIFY(peld::isValidPounds(QStringLiteral("  "), {}));
}

void TestMoneyText::penceToPoundsText_data()
{
    QTest::addColumn<qint64>("pence");
    QTest::addColumn<QString>("expected");
    // The text has two decimals, no symbol and no grouping, with the minus first.
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("five pence") << qint64(5) << "0.05";
    QTest::newRow("no grouping") << qint64(1250050) << "12500.50";
    QTest::newRow("negative") << qint64(-505) << "-5.05";
    // As in formatMoneyIn, the qint64 minimum prints without overflowing its magnitude.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-92233720368547758.08";
}

void TestMoneyText::penceToPoundsText()
{
    QFETCH(qint64, pence);
    QFETCH(QString, expected);
    QCOMPARE(peld::penceToPoundsText(pence), expected);
    // The round trip is checked only where poundsToPence can accept the text: no minus sign, and
    // below 100000000000 pence, whose 1000000000 pounds has ten whole digits.
    if (pence >= 0 && pence < 100000000000)
        QCOMPARE(peld::poundsToPence(expected), std::optional<qint64>(pence));
}

void TestMoneyText::plainNumberFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Up to three decimals are shown, trailing zeros are dropped, and grouping uses commas, so
    // 1234.5 is "1,234.5".
    QTest::newRow("whole") << 1600.0 << "1,600";
    QTest::newRow("one decimal") << 1234.5 << "1,234.5";
    QTest::newRow("three decimals rounded half away") << 2.0005 << "2.001";
    // 9.9999 rounds to 10.000, shown as "10", and -0.0001 rounds to zero and loses its minus.
    QTest::newRow("rounds to whole") << 9.9999 << "10";
    QTest::newRow("negative") << -12345.25 << "-12,345.25";
    QTest::newRow("tiny negative is zero") << -0.0001 << "0";
}

void TestMoneyText::plainNumberFormat()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatPlainNumber(value), expected);
}

QTEST_GUILESS_MAIN(TestMoneyText)
#include "tst_money_text.moc"
