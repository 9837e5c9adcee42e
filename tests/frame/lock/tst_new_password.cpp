#include "frame/lock/new_password.h"

#include <QTest>

using namespace peld;

Q_DECLARE_METATYPE(NewPassword::Problem)

class TestNewPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
};

void TestNewPassword::check_data()
{
    using P = NewPassword::Problem;
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<P>("problem");
    QTest::addColumn<QString>("sentence");

    const QString tooShort = QStringLiteral("Use at least 8 characters.");
    const QString mismatch = QStringLiteral("Passwords do not match.");
    QTest::newRow("nothing") << QString() << QString() << P::tooShort << tooShort;
    QTest::newRow("seven, the same") << "1234567" << "1234567" << P::tooShort << tooShort;
    QTest::newRow("seven, another confirmation") << "1234567" << "different" << P::tooShort << tooShort;
    QTest::newRow("eight, the same") << "12345678" << "12345678" << P::none << QString();
    QTest::newRow("eight, no confirmation") << "12345678" << QString() << P::mismatch << mismatch;
    QTest::newRow("eight, one differs") << "12345678" << "12345679" << P::mismatch << mismatch;
    QTest::newRow("another case") << "Password" << "password" << P::mismatch << mismatch;
    QTest::newRow("a space more") << "password" << "password " << P::mismatch << mismatch;
    // Characters, not the bytes they take: eight letters with accents are enough.
    QTest::newRow("eight accented") << "pässwörd" << "pässwörd" << P::none << QString();
    QTest::newRow("seven accented") << "pässwör" << "pässwör" << P::tooShort << tooShort;
    QTest::newRow("long, the same") << QString(200, QLatin1Char('x')) << QString(200, QLatin1Char('x')) << P::none
                                    << QString();
}

void TestNewPassword::check()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(NewPassword::Problem, problem);
    QFETCH(QString, sentence);
    QCOMPARE(NewPassword::check(password, confirmation), problem);
    QCOMPARE(NewPassword::sentence(problem), sentence);
}

QTEST_GUILESS_MAIN(TestNewPassword)
#include "tst_new_password.moc"
