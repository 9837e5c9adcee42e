#include "frame/format/money_input_formatter.h"
#include "frame/format/registration_input_formatter.h"
#include "frame/format/typed_capitals.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace peld;

Q_DECLARE_METATYPE(peld::TextEditValue)

namespace peld {

// How a failed comparison shows a value.
char *toString(const TextEditValue &v)
{
    return QTest::toString(QStringLiteral("\"%1\" [%2,%3]").arg(v.text).arg(v.selectionStart).arg(v.selectionEnd));
}

} // namespace peld

class TestInputFormatters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registrationEdit_data();
    void registrationEdit();
    void registrationFieldWhileTyping();
    void moneyEdit_data();
    void moneyEdit();
    void moneyFieldRefusesKeystrokes();
    void typedLetterCapitals_data();
    void typedLetterCapitals();
    void allCapitalsWhileTypingAndPasting();
};

void TestInputFormatters::registrationEdit_data()
{
    QTest::addColumn<TextEditValue>("edited");
    QTest::addColumn<TextEditValue>("shown");
    QTest::newRow("small letters") << TextEditValue::cursorAt("ab", 2) << TextEditValue::cursorAt("AB", 2);
    QTest::newRow("dash before the cursor") << TextEditValue::cursorAt("AB-12 CD", 3)
                                            << TextEditValue::cursorAt("AB12 CD", 2);
    QTest::newRow("second space after a space") << TextEditValue::cursorAt("AB  ", 4)
                                                << TextEditValue::cursorAt("AB ", 3);
    QTest::newRow("second space in the middle") << TextEditValue::cursorAt("AB  CD", 3)
                                                << TextEditValue::cursorAt("AB CD", 3);
    QTest::newRow("pasted") << TextEditValue::cursorAt("  x  y ", 7) << TextEditValue::cursorAt(" X Y ", 5);
    QTest::newRow("selection collapses at its end") << TextEditValue{"ab-cd", 0, 4}
                                                    << TextEditValue::cursorAt("ABCD", 3);
    QTest::newRow("end beyond the text") << TextEditValue::cursorAt("ab", 9) << TextEditValue::cursorAt("AB", 2);
    QTest::newRow("negative end") << TextEditValue::cursorAt("ab", -1) << TextEditValue::cursorAt("AB", 0);
}

void TestInputFormatters::registrationEdit()
{
    QFETCH(TextEditValue, edited);
    QFETCH(TextEditValue, shown);
    QCOMPARE(RegistrationInputFormatter::formatEditUpdate(TextEditValue::cursorAt("zz", 1), edited), shown);
}

void TestInputFormatters::registrationFieldWhileTyping()
{
    QLineEdit field;
    RegistrationInputFormatter formatter;
    field.setValidator(&formatter);
    QTest::keyClicks(&field, QStringLiteral("ab-12 cd"));
    QCOMPARE(field.text(), QStringLiteral("AB12 CD"));
    QCOMPARE(field.cursorPosition(), 7);

    // A second space typed after "AB" leaves one, with the cursor after it.
    field.setCursorPosition(2);
    QTest::keyClick(&field, Qt::Key_Space);
    QCOMPARE(field.text(), QStringLiteral("AB 12 CD"));
    QCOMPARE(field.cursorPosition(), 3);
    QTest::keyClick(&field, Qt::Key_Space);
    QCOMPARE(field.text(), QStringLiteral("AB 12 CD"));
    QCOMPARE(field.cursorPosition(), 3);
    QTest::keyClicks(&field, QStringLiteral("x!"));
    QCOMPARE(field.text(), QStringLiteral("AB X12 CD"));
    QCOMPARE(field.cursorPosition(), 4);
}

void TestInputFormatters::moneyEdit_data()
{
    QTest::addColumn<TextEditValue>("before");
    QTest::addColumn<TextEditValue>("edited");
    QTest::addColumn<TextEditValue>("shown");
    const TextEditValue twelve = TextEditValue::cursorAt("12", 2);
    const TextEditValue twelveFive = TextEditValue::cursorAt("12.5", 4);
    QTest::newRow("comma becomes a point") << twelve << TextEditValue::cursorAt("12,", 3)
                                           << TextEditValue::cursorAt("12.", 3);
    QTest::newRow("decimal comma") << twelve << TextEditValue::cursorAt("12,5", 4) << twelveFive;
    QTest::newRow("second decimal") << twelveFive << TextEditValue::cursorAt("12.50", 5)
                                    << TextEditValue::cursorAt("12.50", 5);
    QTest::newRow("third decimal refused") << TextEditValue::cursorAt("12.50", 5)
                                           << TextEditValue::cursorAt("12.505", 6)
                                           << TextEditValue::cursorAt("12.50", 5);
    QTest::newRow("second point refused") << twelveFive << TextEditValue::cursorAt("12.5.", 5) << twelveFive;
    QTest::newRow("letter refused") << twelve << TextEditValue::cursorAt("12a", 3) << twelve;
    QTest::newRow("sign refused") << twelve << TextEditValue::cursorAt("-12", 1) << twelve;
    QTest::newRow("symbol refused") << twelve << TextEditValue::cursorAt("£12", 1) << twelve;
    QTest::newRow("space refused") << twelve << TextEditValue::cursorAt("1 2", 2) << twelve;
    QTest::newRow("non-ASCII digit refused") << twelve << TextEditValue::cursorAt(QString::fromUtf8("12٣"), 3)
                                             << twelve;
    QTest::newRow("leading point") << TextEditValue() << TextEditValue::cursorAt(".", 1)
                                   << TextEditValue::cursorAt(".", 1);
    QTest::newRow("emptied") << twelve << TextEditValue() << TextEditValue();
    QTest::newRow("selection kept") << twelve << TextEditValue{"125", 1, 3} << TextEditValue{"125", 1, 3};
    QTest::newRow("negative selection to the end") << twelve << TextEditValue{"12,5", -1, -1} << twelveFive;
}

void TestInputFormatters::moneyEdit()
{
    QFETCH(TextEditValue, before);
    QFETCH(TextEditValue, edited);
    QFETCH(TextEditValue, shown);
    QCOMPARE(MoneyInputFormatter::formatEditUpdate(before, edited), shown);
}

void TestInputFormatters::moneyFieldRefusesKeystrokes()
{
    QLineEdit field;
    MoneyInputFormatter formatter;
    field.setValidator(&formatter);
    QTest::keyClicks(&field, QStringLiteral("12,5"));
    QCOMPARE(field.text(), QStringLiteral("12.5"));
    QTest::keyClicks(&field, QStringLiteral("0"));
    QCOMPARE(field.text(), QStringLiteral("12.50"));
    QTest::keyClicks(&field, QStringLiteral("5.a-"));
    QCOMPARE(field.text(), QStringLiteral("12.50"));
    QCOMPARE(field.cursorPosition(), 5);

    field.setCursorPosition(0);
    QTest::keyClicks(&field, QStringLiteral("£9"));
    QCOMPARE(field.text(), QStringLiteral("912.50"));
    QCOMPARE(field.cursorPosition(), 1);
}

void TestInputFormatters::typedLetterCapitals_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("capital");
    const int words = int(Capitals::words);
    const int sentences = int(Capitals::sentences);
    QTest::newRow("words: at the start") << "" << words << true;
    QTest::newRow("words: after a space") << "golf " << words << true;
    QTest::newRow("words: after a tab") << "golf\t" << words << true;
    QTest::newRow("words: inside a word") << "gol" << words << false;
    QTest::newRow("words: after a hyphen") << "rolls-" << words << false;
    QTest::newRow("sentences: at the start") << "" << sentences << true;
    QTest::newRow("sentences: spaces only before") << "   " << sentences << true;
    QTest::newRow("sentences: after a full stop and a space") << "Oil done. " << sentences << true;
    QTest::newRow("sentences: after a question mark and a new line") << "Why?\n" << sentences << true;
    QTest::newRow("sentences: after an exclamation mark and spaces") << "Done!   " << sentences << true;
    QTest::newRow("sentences: straight after a point") << "0." << sentences << false;
    QTest::newRow("sentences: inside a sentence") << "Oil done " << sentences << false;
    QTest::newRow("sentences: after a comma") << "Oil, " << sentences << false;
    QTest::newRow("every letter") << "ab" << int(Capitals::all) << true;
}

void TestInputFormatters::typedLetterCapitals()
{
    QFETCH(QString, before);
    QFETCH(int, kind);
    QFETCH(bool, capital);
    QCOMPARE(typedLetterIsCapital(before, Capitals(kind)), capital);
}

void TestInputFormatters::allCapitalsWhileTypingAndPasting()
{
    QLineEdit field;
    field.setValidator(new AllCapitals(&field));
    QTest::keyClicks(&field, QStringLiteral("wvw zzz"));
    QCOMPARE(field.text(), QStringLiteral("WVW ZZZ"));
    field.setCursorPosition(3);
    field.insert(QStringLiteral("-ab"));
    QCOMPARE(field.text(), QStringLiteral("WVW-AB ZZZ"));
    QCOMPARE(field.cursorPosition(), 6);
    // A letter with no capital of its own length stays as it is.
    field.setText(QString());
    field.insert(QStringLiteral("straße"));
    QCOMPARE(field.text(), QStringLiteral("STRAßE"));
}

QTEST_MAIN(TestInputFormatters)
#include "tst_input_formatters.moc"
