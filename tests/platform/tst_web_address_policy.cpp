#include "platform/web_address_policy.h"

#include <QTest>
#include <QUrl>

using namespace peld;

class TestWebAddressPolicy : public QObject {
    Q_OBJECT
private slots:
    void allowsHttpsAndPlainHttpOnlyWhereTheUseLetsIt_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("never");       // our own pages, where a secret goes
        QTest::addColumn<bool>("thisMachine"); // the requests the application sends
        QTest::addColumn<bool>("anywhere");    // a link from the records
        QTest::newRow("https") << "https://www.example.com/peld/latest.json" << true << true << true;
        QTest::newRow("https loopback") << "https://127.0.0.1:8443/x" << true << true << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/x" << false << true << true;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3/x" << false << true << true;
        QTest::newRow("http localhost") << "http://LOCALHOST:99/x" << false << true << true;
        QTest::newRow("http ::1") << "http://[::1]:8080/x" << false << true << true;
        QTest::newRow("http elsewhere") << "http://www.example.com/x" << false << false << true;
        QTest::newRow("http in capitals") << "HTTP://example.com" << false << false << true;
        QTest::newRow("http private network") << "http://192.168.1.10/x" << false << false << true;
        QTest::newRow("http look-alike host") << "http://127.0.0.1.example.com/x" << false << false << true;
        QTest::newRow("http localhost subdomain") << "http://localhost.example.com/x" << false << false << true;
        QTest::newRow("https without host") << "https:///x" << false << false << false;
        QTest::newRow("scheme only") << "https://" << false << false << false;
        QTest::newRow("someone else's host") << "https://bank.example@evil.example" << false << false << false;
        QTest::newRow("user and password") << "http://user:secret@127.0.0.1/x" << false << false << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false << false << false;
        QTest::newRow("file") << "file:///etc/hosts" << false << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false << false;
        QTest::newRow("bare path") << "/peld/user_guide" << false << false << false;
        QTest::newRow("space in the host") << "https://exa mple.com/x" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }
    void allowsHttpsAndPlainHttpOnlyWhereTheUseLetsIt()
    {
        QFETCH(QString, address);
        QFETCH(bool, never);
        QFETCH(bool, thisMachine);
        QFETCH(bool, anywhere);
        QCOMPARE(isSafeWebAddress(address, PlainHttp::Never), never);
        QCOMPARE(isSafeWebAddress(address, PlainHttp::ThisMachineOnly), thisMachine);
        QCOMPARE(isSafeWebAddress(address, PlainHttp::Anywhere), anywhere);
        // An address already read (leniently) is judged the same.
        QCOMPARE(isSafeWebAddress(QUrl(address), PlainHttp::Never), never);
        QCOMPARE(isSafeWebAddress(QUrl(address), PlainHttp::ThisMachineOnly), thisMachine);
        QCOMPARE(isSafeWebAddress(QUrl(address), PlainHttp::Anywhere), anywhere);
    }
};

QTEST_GUILESS_MAIN(TestWebAddressPolicy)
#include "tst_web_address_policy.moc"
