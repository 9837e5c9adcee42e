#include "frame/update/update_offer.h"

#include <QTest>

using namespace peld;

namespace {

QString feed(const QString &version, const QString &url)
{
    return QStringLiteral(R"({"windows": {"version": "%1", "url": "%2"}, "android": {"version": "9.9.9"}})")
        .arg(version, url);
}

const QString storeUrl = QStringLiteral("https://apps.example.com/peld");

} // namespace

class TestUpdateOffer : public QObject {
    Q_OBJECT
private slots:
    void acceptsOnlyStoreAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://apps.example.com/detail/9NBLGGH" << true;
        QTest::newRow("https upper-case scheme") << "HTTPS://apps.example.com/x" << true;
        QTest::newRow("windows store") << "ms-windows-store://pdp/?productid=9NBLGGH" << true;
        QTest::newRow("plain http") << "http://apps.example.com/x" << false;
        QTest::newRow("https without host") << "https:///path" << false;
        QTest::newRow("https leading elsewhere") << "https://apps.example.com@elsewhere.example/x" << false;
        QTest::newRow("https bare") << "https:" << false;
        QTest::newRow("market") << "market://details?id=uk.peld" << false;
        QTest::newRow("itms-apps") << "itms-apps://itunes.apple.com/app/id1" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///C:/Windows/system32/calc.exe" << false;
        QTest::newRow("not an address") << "just some words" << false;
        QTest::newRow("relative path") << "/peld/latest" << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptsOnlyStoreAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedStoreAddress(address), allowed);
    }

    void offersOnlyNewerWellFormedVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("offered");
        QTest::newRow("same") << "0.46.0" << false;
        QTest::newRow("same with a further zero") << "0.46.0.0" << false;
        QTest::newRow("same, two parts") << "0.46" << false;
        QTest::newRow("older") << "0.45.9" << false;
        QTest::newRow("newer patch") << "0.46.1" << true;
        QTest::newRow("newer, two parts") << "0.47" << true;
        QTest::newRow("newer only in a fourth part") << "0.46.0.1" << true;
        QTest::newRow("four-digit parts") << "9999.0.0.0" << true;
        QTest::newRow("single number") << "1" << false;
        QTest::newRow("five parts") << "1.0.0.0.0" << false;
        QTest::newRow("five-digit part") << "0.10000.0" << false;
        QTest::newRow("leading letter") << "v1.0.0" << false;
        QTest::newRow("suffix") << "1.0.0-beta" << false;
        QTest::newRow("trailing newline") << "1.0.0\\n" << false;
        QTest::newRow("empty part") << "1..0" << false;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١.٠.٠") << false;
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１.０") << false;
    }
    void offersOnlyNewerWellFormedVersions()
    {
        QFETCH(QString, version);
        QFETCH(bool, offered);
        const std::optional<UpdateOffer> offer = parseUpdateOffer(feed(version, storeUrl));
        QCOMPARE(offer.has_value(), offered);
        if (offered) {
            QCOMPARE(offer->url, storeUrl);
            QCOMPARE(offer->version, version);
        }
    }

    void refusesBadFeeds_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("not JSON") << "<html>hello</html>";
        QTest::newRow("array") << R"([{"windows": {"version": "1.0", "url": "https://a.example/x"}}])";
        QTest::newRow("no windows member") << R"({"android": {"version": "1.0", "url": "https://a.example/x"}})";
        QTest::newRow("windows not an object") << R"({"windows": "1.0"})";
        QTest::newRow("version as number") << R"({"windows": {"version": 1.5, "url": "https://a.example/x"}})";
        QTest::newRow("url missing") << R"({"windows": {"version": "1.0"}})";
        QTest::newRow("url not text") << R"({"windows": {"version": "1.0", "url": ["https://a.example/x"]}})";
        QTest::newRow("plain http store") << feed("1.0", "http://a.example/x");
        QTest::newRow("https without host") << feed("1.0", "https:///x");
        QTest::newRow("market") << feed("1.0", "market://details?id=uk.peld");
        QTest::newRow("itms-apps") << feed("1.0", "itms-apps://itunes.apple.com/app/id1");
        QTest::newRow("empty") << "";
        QTest::newRow("truncated") << R"({"windows": {"version": "1.0", "url": "https://a.ex)";
    }
    void refusesBadFeeds()
    {
        QFETCH(QString, body);
        QVERIFY(!parseUpdateOffer(body).has_value());
    }

    void keepsTheFeedTextsAndDescribesTheOffer()
    {
        const QString windowsStore = QStringLiteral("ms-windows-store://pdp/?productid=9NBLGGH");
        const std::optional<UpdateOffer> offer =
            parseUpdateOffer(QStringLiteral(R"({"extra": 1, "windows": {"url": "%1", "version": "0.47.0", "notes": "x"}})")
                                 .arg(windowsStore));
        QVERIFY(offer);
        QCOMPARE(*offer, (UpdateOffer{"0.47.0", windowsStore}));
        QCOMPARE(offer->toString(), "UpdateOffer(0.47.0, " + windowsStore + ")");
        QCOMPARE(storeAddressToOpen(*offer), QUrl(windowsStore));

        const UpdateOfferTexts texts = updateOfferTexts(*offer);
        QCOMPARE(texts.title, QStringLiteral("Update available"));
        QCOMPARE(texts.message, QStringLiteral("A newer version of PELD is available for you to install (0.47.0; "
                                               "you have 0.46.0).\n\nDo you wish to update your app?"));
        QCOMPARE(texts.noLabel, QStringLiteral("No"));
        QCOMPARE(texts.yesLabel, QStringLiteral("Yes"));
    }

    void opensNothingButAnAllowedAddress()
    {
        QVERIFY(!storeAddressToOpen({"0.47.0", "file:///etc/passwd"}));
        QVERIFY(!storeAddressToOpen({"0.47.0", "http://a.example/x"}));
        QCOMPARE(storeAddressToOpen({"0.47.0", "https://a.example/x?y=1"}), QUrl("https://a.example/x?y=1"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateOffer)
#include "tst_update_offer.moc"
