#include "platform/system_notifier.h"
#include "support/await.h"
#include "support/fake_desktop_notifier.h"

#include <QTest>

using namespace peld;
using namespace peld::test;

class TestSystemNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesTheFirstThatSetsUp_data();
    void choosesTheFirstThatSetsUp();
    void failsWhenNeitherSetsUp();
};

void TestSystemNotifier::choosesTheFirstThatSetsUp_data()
{
    QTest::addColumn<bool>("serverAnswers");
    QTest::newRow("notification server") << true;
    QTest::newRow("tray without a server") << false;
}

void TestSystemNotifier::choosesTheFirstThatSetsUp()
{
    QFETCH(bool, serverAnswers);
    auto *server = new FakeDesktopNotifier;
    auto *tray = new FakeDesktopNotifier;
    if (!serverAnswers)
        server->setUpError = QStringLiteral("no notification server answers");
    SystemNotifier notifier{std::unique_ptr<DesktopNotifier>(server), std::unique_ptr<DesktopNotifier>(tray)};
    await(notifier.setUp(QStringLiteral("PELD")));
    await(notifier.show(QStringLiteral("PELD"), QStringLiteral("body")));
    QCOMPARE(server->shown.size(), serverAnswers ? 1 : 0);
    QCOMPARE(tray->shown.size(), serverAnswers ? 0 : 1);
    QCOMPARE(tray->appNames, serverAnswers ? QStringList() : QStringList{QStringLiteral("PELD")});
}

void TestSystemNotifier::failsWhenNeitherSetsUp()
{
    auto *server = new FakeDesktopNotifier;
    auto *tray = new FakeDesktopNotifier;
    server->setUpError = QStringLiteral("no notification server answers");
    tray->setUpError = QStringLiteral("there is no system tray");
    SystemNotifier notifier{std::unique_ptr<DesktopNotifier>(server), std::unique_ptr<DesktopNotifier>(tray)};
    QString error;
    try {
        await(notifier.setUp(QStringLiteral("PELD")));
    } catch (const NotifierError &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, QStringLiteral("no notification server answers; there is no system tray"));
    QVERIFY_THROWS_EXCEPTION(NotifierError, await(notifier.show(QStringLiteral("PELD"), QStringLiteral("body"))));
}

QTEST_GUILESS_MAIN(TestSystemNotifier)
#include "tst_system_notifier.moc"
