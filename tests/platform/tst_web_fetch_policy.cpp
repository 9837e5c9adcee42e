#include "platform/web_fetch_policy.h"

#include <QTest>
#include <QUrl>

using namespace peld;

class TestWebFetchPolicy : public QObject {
    Q_OBJECT
private slots:
    void allowsHttpsAndLoopbackHttpOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.example.com/peld/latest.json" << true;
        QTest::newRow("https loopback") << "https://127.0.0.1:8443/x" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3/x" << true;
        QTest::newRow("http localhost") << "http://LOCALHOST:99/x" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080/x" << true;
        QTest::newRow("http elsewhere") << "http://www.example.com/x" << false;
        QTest::newRow("http private network") << "http://192.168.1.10/x" << false;
        QTest::newRow("http look-alike host") << "http://127.0.0.1.example.com/x" << false;
        QTest::newRow("http localhost subdomain") << "http://localhost.example.com/x" << false;
        QTest::newRow("https without host") << "https:///x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("file") << "file:///etc/hosts" << false;
        QTest::newRow("empty") << "" << false;
    }
    void allowsHttpsAndLoopbackHttpOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(isFetchableAddress(QUrl(address)), allowed);
    }
};

QTEST_GUILESS_MAIN(TestWebFetchPolicy)
#include "tst_web_fetch_policy.moc"
