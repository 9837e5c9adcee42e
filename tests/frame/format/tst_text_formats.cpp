#include "core/settings_store.h"
#include "frame/preferences/currency_setting.h"
#include "frame/format/distance_format.h"
#include "frame/format/location_format.h"
#include "frame/format/money_format.h"
#include "frame/format/pressure_format.h"
#include "frame/format/registration_format.h"

#include <QTest>

#include <limits>

using namespace peld;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(DistanceUnit)

namespace {

const std::optional<QString> none;

std::optional<QString> some(const char *text) { return QString::fromUtf8(text); }

// A record shaped like the store's storage location.
struct Location {
    QString id;
    QString name;
    std::optional<QString> postcode;
    std::optional<QString> roadName;
};

} // namespace

class TestTextFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distanceConversions_data();
    void distanceConversions();
    void distanceTexts();
    void parseDistance_data();
    void parseDistance();
    void absurdDistancesSaturate();

    void registrationTexts_data();
    void registrationTexts();
    void registrationChecks();

    void parsePressure_data();
    void parsePressure();
    void validatePressure_data();
    void validatePressure();
    void formatPressure_data();
    void formatPressure();

    void locationWhere();
    void tidyPostcode_data();
    void tidyPostcode();
    void roadNamesForPostcode();

    void moneyText_data();
    void moneyText();
    void priceFields();
    void shownMoneyFollowsTheChosenCurrency();
};

void TestTextFormats::distanceConversions_data()
{
    QTest::addColumn<qint64>("typed");
    QTest::addColumn<qint64>("miles");
    QTest::addColumn<qint64>("shownAgain");
    QTest::newRow("100 km") << qint64(100) << qint64(62) << qint64(100);
    QTest::newRow("1 km") << qint64(1) << qint64(1) << qint64(2);
    QTest::newRow("0 km") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("-1 km") << qint64(-1) << qint64(-1) << qint64(-2);
    QTest::newRow("4 km") << qint64(4) << qint64(2) << qint64(3);
    QTest::newRow("negative 100 km") << qint64(-100) << qint64(-62) << qint64(-100);
}

void TestTextFormats::distanceConversions()
{
    QFETCH(qint64, typed);
    QFETCH(qint64, miles);
    QFETCH(qint64, shownAgain);
    QCOMPARE(displayToMiles(typed, DistanceUnit::km), miles);
    QCOMPARE(milesToDisplay(miles, DistanceUnit::km), shownAgain);
    QCOMPARE(displayToMiles(typed, DistanceUnit::miles), typed);
    QCOMPARE(milesToDisplay(miles, DistanceUnit::miles), miles);
    QCOMPARE(milesToDisplay(62, DistanceUnit::km), qint64(100)); // 99.78 km
}

void TestTextFormats::distanceTexts()
{
    QCOMPARE(formatDistance(12345, DistanceUnit::miles), QStringLiteral("12,345 miles"));
    QCOMPARE(formatDistance(12345, DistanceUnit::km), QStringLiteral("19,867 km"));
    QCOMPARE(formatDistance(1, DistanceUnit::miles), QStringLiteral("1 miles"));
    QCOMPARE(formatDistanceShort(12345, DistanceUnit::miles), QStringLiteral("12345 mi"));
    QCOMPARE(formatDistanceShort(12345, DistanceUnit::km), QStringLiteral("19867 km"));
    QCOMPARE(milesToFieldText(12345, DistanceUnit::km), some("19867"));
    QCOMPARE(milesToFieldText(std::nullopt, DistanceUnit::km), none);
}

void TestTextFormats::parseDistance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<DistanceUnit>("unit");
    QTest::addColumn<std::optional<qint64>>("miles");
    const std::optional<qint64> absent;
    QTest::newRow("padded") << " 250 " << DistanceUnit::miles << std::optional<qint64>(250);
    QTest::newRow("km") << "100" << DistanceUnit::km << std::optional<qint64>(62);
    QTest::newRow("signed") << "-5" << DistanceUnit::miles << std::optional<qint64>(-5);
    QTest::newRow("plus") << "+5" << DistanceUnit::miles << std::optional<qint64>(5);
    QTest::newRow("grouping") << "12,345" << DistanceUnit::miles << absent;
    QTest::newRow("decimal") << "12.5" << DistanceUnit::miles << absent;
    QTest::newRow("blank") << "  " << DistanceUnit::miles << absent;
    QTest::newRow("sign alone") << "-" << DistanceUnit::miles << absent;
    QTest::newRow("inner space") << "1 000" << DistanceUnit::miles << absent;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << DistanceUnit::miles << absent;
    QTest::newRow("beyond a whole number") << "99999999999999999999" << DistanceUnit::miles << absent;
    QTest::newRow("inf") << "inf" << DistanceUnit::miles << absent;
    QTest::newRow("field text read back") << *milesToFieldText(12345, DistanceUnit::km) << DistanceUnit::km
                                          << std::optional<qint64>(12345);
}

void TestTextFormats::parseDistance()
{
    QFETCH(QString, text);
    QFETCH(DistanceUnit, unit);
    QFETCH(std::optional<qint64>, miles);
    QCOMPARE(parseDistanceToMiles(text, unit), miles);
}

void TestTextFormats::absurdDistancesSaturate()
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QCOMPARE(milesToDisplay(max, DistanceUnit::km), max);
    QCOMPARE(milesToDisplay(min, DistanceUnit::km), min);
    QCOMPARE(parseDistanceToMiles(QString::number(max), DistanceUnit::km), std::optional<qint64>(displayToMiles(max, DistanceUnit::km)));
    QVERIFY(displayToMiles(max, DistanceUnit::km) > 0);
    QCOMPARE(formatDistance(max, DistanceUnit::km), QStringLiteral("9,223,372,036,854,775,807 km"));
}

void TestTextFormats::registrationTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("clean");
    QTest::newRow("dash and small letters") << "ab-12 cd" << "AB12 CD" << "AB12 CD";
    QTest::newRow("pasted spaces") << "  x  y " << " X Y " << "X Y";
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("é1ß2") << "12" << "12";
    QTest::newRow("tab is not a space") << "A\tB" << "AB" << "AB";
    QTest::newRow("empty") << "" << "" << "";
}

void TestTextFormats::registrationTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, live);
    QFETCH(QString, clean);
    QCOMPARE(liveRegistration(typed), live);
    QCOMPARE(cleanRegistration(typed), clean);
    QCOMPARE(registrationToSave(typed, false), clean);
    QCOMPARE(registrationToSave(typed, true), QString(""));
}

void TestTextFormats::registrationChecks()
{
    QVERIFY(isValidRegistration(QStringLiteral(" ab12 cd ")));
    QVERIFY(!isValidRegistration(QStringLiteral("   ")));
    QVERIFY(!isValidRegistration(QStringLiteral("AB-12")));
    QVERIFY(!hasRegistration(QStringLiteral("   ")));
    QCOMPARE(regOrNoReg(QStringLiteral("   ")), QStringLiteral("No reg."));
    QCOMPARE(regOrNoReg(QStringLiteral(" AB12 ")), QStringLiteral("AB12"));

    QCOMPARE(registrationProblem(some(""), true), none);
    QCOMPARE(registrationProblem(some("!!"), true), none);
    QCOMPARE(registrationProblem(some(""), false), some("Required"));
    QCOMPARE(registrationProblem(none, false), some("Required"));
    QCOMPARE(registrationProblem(some("AB-12"), false), some("Letters and numbers only (one space is fine)"));
    QCOMPARE(registrationProblem(some("AB12 CD"), false), none);

    QCOMPARE(startsUnknown(std::nullopt), false);
    QCOMPARE(startsUnknown(QString("")), true);
    QCOMPARE(startsUnknown(QString("  ")), true);
    QCOMPARE(startsUnknown(QString("AB12")), false);
}

void TestTextFormats::parsePressure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("value");
    const std::optional<double> absent;
    QTest::newRow("decimal comma") << "2,4" << std::optional<double>(2.4);
    QTest::newRow("padded") << " 32 " << std::optional<double>(32);
    QTest::newRow("blank") << "   " << absent;
    QTest::newRow("letters") << "abc" << absent;
    QTest::newRow("inf") << "inf" << absent;
    QTest::newRow("infinity") << "-infinity" << absent;
    QTest::newRow("nan") << "nan" << absent;
    QTest::newRow("overflow") << "1e999" << absent;
    QTest::newRow("two points") << "2.4.1" << absent;
}

void TestTextFormats::parsePressure()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    QCOMPARE(peld::parsePressure(text), value);
}

void TestTextFormats::validatePressure_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("unit");
    QTest::addColumn<std::optional<QString>>("message");
    const auto barRange = some("Enter bar between 0.1 and 12");
    const auto psiRange = some("Enter PSI between 1 and 150");
    QTest::newRow("absent") << none << some("Bar") << none;
    QTest::newRow("blank") << some("  ") << some("PSI") << none;
    QTest::newRow("not a number") << some("abc") << some("PSI") << some("Enter a number");
    QTest::newRow("nan") << some("nan") << some("Bar") << some("Enter a number");
    QTest::newRow("0.1 bar") << some("0.1") << some("Bar") << none;
    QTest::newRow("12 bar") << some("12") << some("Bar") << none;
    QTest::newRow("0.09 bar") << some("0.09") << some("Bar") << barRange;
    QTest::newRow("12.01 bar") << some("12,01") << some("Bar") << barRange;
    QTest::newRow("1 psi") << some("1") << some("PSI") << none;
    QTest::newRow("150 psi") << some("150") << some("PSI") << none;
    QTest::newRow("150.5 psi") << some("150.5") << some("PSI") << psiRange;
    QTest::newRow("0.5 psi") << some("0.5") << none << psiRange;
    QTest::newRow("small-letter bar is PSI") << some("0.5") << some("bar") << psiRange;
    QTest::newRow("20 in a small-letter bar") << some("20") << some("bar") << none;
}

void TestTextFormats::validatePressure()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, unit);
    QFETCH(std::optional<QString>, message);
    QCOMPARE(peld::validatePressure(text, unit), message);
}

void TestTextFormats::formatPressure_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<std::optional<QString>>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << std::optional<double>(32) << some("PSI") << "32 PSI";
    QTest::newRow("30.00") << std::optional<double>(30.00) << some("PSI") << "30 PSI";
    QTest::newRow("bar") << std::optional<double>(2.5) << some("Bar") << "2.5 Bar";
    QTest::newRow("2.10 bar") << std::optional<double>(2.10) << some("Bar") << "2.1 Bar";
    QTest::newRow("two decimals") << std::optional<double>(2.45) << none << "2.45 PSI";
    QTest::newRow("rounded to two") << std::optional<double>(2.4567) << some("PSI") << "2.46 PSI";
    QTest::newRow("other unit") << std::optional<double>(2.4) << some("bar") << "2.4 PSI";
    QTest::newRow("ten keeps its zero") << std::optional<double>(10) << some("Bar") << "10 Bar";
    QTest::newRow("absent") << std::optional<double>() << some("Bar") << "-";
}

void TestTextFormats::formatPressure()
{
    QFETCH(std::optional<double>, value);
    QFETCH(std::optional<QString>, unit);
    QFETCH(QString, text);
    QCOMPARE(peld::formatPressure(value, unit), text);
}

void TestTextFormats::locationWhere()
{
    QCOMPARE(peld::locationWhere(Location{"1", "Home", some(" SW1A 1AA "), some(" High St ")}), some("High St, SW1A 1AA"));
    QCOMPARE(peld::locationWhere(Location{"1", "Home", some("SW1A 1AA"), some("  ")}), some("SW1A 1AA"));
    QCOMPARE(peld::locationWhere(Location{"1", "Home", none, some("High St")}), some("High St"));
    QCOMPARE(peld::locationWhere(Location{"1", "Home", some(" "), none}), none);
}

void TestTextFormats::tidyPostcode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("tidy");
    QTest::newRow("compact") << " sw1a1aa " << some("SW1A 1AA");
    QTest::newRow("double space") << "m1  1ae" << some("M1 1AE");
    QTest::newRow("spread out") << "e c 1 a 1 b b" << some("EC1A 1BB");
    QTest::newRow("foreign") << "10115" << some("10115");
    QTest::newRow("foreign with spaces") << " nl  1012 ab " << some("NL 1012 AB");
    QTest::newRow("spaces alone") << "   " << none;
    QTest::newRow("empty") << "" << none;
}

void TestTextFormats::tidyPostcode()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, tidy);
    QCOMPARE(peld::tidyPostcode(typed), tidy);
}

void TestTextFormats::roadNamesForPostcode()
{
    const QList<Location> locations{
        {"a", "Garage", some("SW1A1AA"), some("High St")},
        {"b", "Lock-up", some("sw1a 1aa"), some(" high st ")},
        {"c", "Barn", some("SW1A 1AA"), some("Abbey Road")},
        {"d", "Edited", some("SW1A 1AA"), some("Zed Lane")},
        {"e", "Duplicate", some("SW1A1AA"), some("High St")},
        {"f", "Blank road", some("SW1A1AA"), some("  ")},
        {"g", "No road", some("SW1A1AA"), none},
        {"h", "Elsewhere", some("M1 1AE"), some("Other St")},
        {"i", "No postcode", none, some("Nowhere St")},
    };
    QCOMPARE(peld::roadNamesForPostcode(locations, QStringLiteral("sw1a 1aa"), QString("d")),
             QStringList({"Abbey Road", "High St", "high st"}));
    QCOMPARE(peld::roadNamesForPostcode(locations, QStringLiteral("SW1A1AA"), std::nullopt),
             QStringList({"Abbey Road", "High St", "high st", "Zed Lane"}));
    QCOMPARE(peld::roadNamesForPostcode(locations, QStringLiteral("  "), std::nullopt), QStringList());
}

void TestTextFormats::moneyText_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<qint64>>("pence");
    QTest::addColumn<bool>("acceptable");
    const std::optional<qint64> absent;
    QTest::newRow("12.50") << some("12.50") << std::optional<qint64>(1250) << true;
    QTest::newRow("leading point") << some(".5") << std::optional<qint64>(50) << true;
    QTest::newRow("padded leading point") << some(" .05 ") << std::optional<qint64>(5) << true;
    QTest::newRow("trailing point") << some("12.") << absent << false;
    QTest::newRow("point alone") << some(".") << absent << false;
    QTest::newRow("empty") << some("") << absent << true;
    QTest::newRow("blank") << some("  ") << absent << true;
    QTest::newRow("absent") << none << absent << true;
    QTest::newRow("decimal comma is grouping here") << some("12,5") << std::optional<qint64>(12500) << true;
    QTest::newRow("three decimals") << some("12.505") << absent << false;
    QTest::newRow("symbol") << some("£3.20") << std::optional<qint64>(320) << true;
}

void TestTextFormats::moneyText()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<qint64>, pence);
    QFETCH(bool, acceptable);
    QCOMPARE(moneyTextToPence(text), pence);
    QCOMPARE(isValidMoneyText(text), acceptable);
    QCOMPARE(moneyProblem(text), acceptable ? none : some("Enter an amount such as 12.50"));
}

void TestTextFormats::priceFields()
{
    QCOMPARE(priceProblem(some("12,500.50")), none);
    QCOMPARE(priceProblem(some("CA$ 12,500")), none);
    QCOMPARE(priceProblem(none), none);
    QCOMPARE(priceProblem(some("  ")), none);
    QCOMPARE(priceProblem(some("12.505")), some("Enter an amount such as 12500 or 12,500.50"));
    QCOMPARE(priceToEditText(1250050), some("12500.50"));
    QCOMPARE(priceToEditText(std::nullopt), none);
    const CurrencySetting pounds;
    QCOMPARE(priceDisplay(pounds, 1250050), some("£12,500.50"));
    QCOMPARE(priceDisplay(pounds, std::nullopt), none);
}

void TestTextFormats::shownMoneyFollowsTheChosenCurrency()
{
    CurrencySetting chosen;
    QCOMPARE(formatMoney(chosen, 1250), QStringLiteral("£12.50"));
    chosen.set(currencyFromCode(QStringLiteral("EUR")));
    QCOMPARE(formatMoney(chosen, 1250), QStringLiteral("€12.50"));
    QCOMPARE(formatMoney(chosen, -500), QStringLiteral("-€5.00"));
    chosen.set(currencyFromCode(QStringLiteral("CHF")));
    QCOMPARE(priceDisplay(chosen, 1250), some("CHF 12.50"));
}

QTEST_GUILESS_MAIN(TestTextFormats)
#include "tst_text_formats.moc"
