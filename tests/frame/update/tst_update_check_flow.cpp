#include "frame/update/update_check_flow.h"
#include "support/await.h"
#include "support/fake_http_server.h"

#include <QTest>

using namespace peld;
using namespace std::chrono_literals;
using test::FakeResponse;

namespace {

const QByteArray feedPath = "/peld/latest.json";
const QByteArray offerFeed = R"({"windows": {"version": "0.47.0", "url": "https://apps.example.com/peld"}})";
const QByteArray sameFeed = R"({"windows": {"version": "0.46.0", "url": "https://apps.example.com/peld"}})";

// Records what the check asked of the screen, in order.
struct Screen {
    QStringList events;
    bool mayOffer = true;
    UpdateChoice answer = UpdateChoice::yes;
    bool opens = true;

    UpdateCheckHooks hooks()
    {
        return {
            [this](const QString &text, NoticeKind kind) {
                events.append((kind == NoticeKind::failure ? "failure: " : "notice: ") + text);
            },
            [this] { events.append("withdraw"); },
            [this] { return mayOffer; },
            [this](const UpdateOffer &offer) -> QCoro::Task<UpdateChoice> {
                events.append("dialog: " + updateOfferTexts(offer).message.section(u'(', 1, 1).section(u')', 0, 0));
                co_return answer;
            },
            [this](const QUrl &url) {
                events.append("open: " + url.toString());
                return opens;
            },
        };
    }
};

} // namespace

class TestUpdateCheckFlow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        server_ = std::make_unique<test::FakeHttpServer>();
        QVERIFY(server_->listen());
        checker_ = std::make_unique<UpdateChecker>(server_->url(feedPath), HttpTimeouts{300ms, 300ms});
    }
    void cleanup()
    {
        checker_.reset();
        server_.reset();
    }

    void runsAndReports_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QStringList>("events");
        const QString checking = "notice: " + updateCheckingNotice();
        const QString failed = "failure: " + updateFailedNotice();
        const QString offered = "dialog: 0.47.0; you have 0.46.0";
        const QString open = "open: https://apps.example.com/peld";
        QTest::newRow("automatic, switched off") << false << false << 200 << offerFeed << QStringList{};
        QTest::newRow("automatic offer") << false << true << 200 << offerFeed << QStringList{"withdraw", offered, open};
        QTest::newRow("manual offer while switched off")
            << true << false << 200 << offerFeed << QStringList{checking, "withdraw", offered, open};
        QTest::newRow("automatic failure is silent") << false << true << 404 << offerFeed << QStringList{};
        QTest::newRow("manual failure") << true << true << 404 << offerFeed << QStringList{checking, failed};
        QTest::newRow("automatic, up to date") << false << true << 200 << sameFeed << QStringList{};
        QTest::newRow("manual, up to date")
            << true << true << 200 << sameFeed
            << QStringList{checking, "notice: You have the latest version of PELD (0.46.0)."};
        QTest::newRow("manual, bad feed")
            << true << true << 200 << QByteArray("not json")
            << QStringList{checking, "notice: You have the latest version of PELD (0.46.0)."};
    }
    void runsAndReports()
    {
        QFETCH(bool, manual);
        QFETCH(bool, enabled);
        QFETCH(int, status);
        QFETCH(QByteArray, feed);
        QFETCH(QStringList, events);
        server_->respond(feedPath, FakeResponse::json(feed, status));
        Screen screen;
        UpdateCheckFlow flow(checker_.get());
        test::await(flow.run(manual, enabled, screen.hooks()));
        QCOMPARE(screen.events, events);
        QCOMPARE(server_->requests().size(), !manual && !enabled ? 0 : 1);
        QVERIFY(!flow.isChecking());
    }

    void offersOnlyWhenTheScreenAllows()
    {
        server_->respond(feedPath, FakeResponse::json(offerFeed));
        Screen screen;
        screen.mayOffer = false;
        UpdateCheckFlow flow(checker_.get());
        test::await(flow.run(true, true, screen.hooks()));
        QCOMPARE(screen.events, (QStringList{"notice: " + updateCheckingNotice(), "withdraw"}));
    }

    void opensNothingWhenTheOwnerSaysNo()
    {
        server_->respond(feedPath, FakeResponse::json(offerFeed));
        Screen screen;
        screen.answer = UpdateChoice::no;
        UpdateCheckFlow flow(checker_.get());
        test::await(flow.run(false, true, screen.hooks()));
        QCOMPARE(screen.events.size(), 2);
        QVERIFY(screen.events.last().startsWith(QLatin1String("dialog: ")));
    }

    void reportsAStorePageThatDidNotOpen()
    {
        const QByteArray storeFeed = R"({"windows": {"version": "1.0", "url": "ms-windows-store://pdp/?productid=9N"}})";
        server_->respond(feedPath, FakeResponse::json(storeFeed));
        Screen screen;
        screen.opens = false;
        UpdateCheckFlow flow(checker_.get());
        test::await(flow.run(false, true, screen.hooks()));
        QCOMPARE(screen.events.last(), "failure: Could not open the store page. The address is ms-windows-store://pdp/?productid=9N");
    }

    void dropsASecondCheckWhileOneRuns()
    {
        server_->respond(feedPath, FakeResponse::json(offerFeed).as(FakeResponse::Behaviour::neverAnswer));
        Screen first;
        Screen second;
        UpdateCheckFlow flow(checker_.get());
        QCoro::Task<void> running = flow.run(false, true, first.hooks());
        QVERIFY(flow.isChecking());
        test::await(flow.run(true, true, second.hooks()));
        QCOMPARE(second.events, QStringList{"notice: An update check is already running."});
        Screen third;
        test::await(flow.run(false, true, third.hooks())); // an automatic check says nothing
        QVERIFY(third.events.isEmpty());
        QTRY_COMPARE(server_->requests().size(), 1);
        checker_->cancel();
        test::await(std::move(running));
        QVERIFY(!flow.isChecking());
        QVERIFY(first.events.isEmpty());
        QCOMPARE(server_->requests().size(), 1);
    }

    void survivesItsOwnerGoingAway()
    {
        server_->respond(feedPath, FakeResponse::json(offerFeed).as(FakeResponse::Behaviour::neverAnswer));
        Screen screen;
        auto flow = std::make_unique<UpdateCheckFlow>(checker_.get());
        QCoro::Task<void> running = flow->run(true, true, screen.hooks());
        flow.reset();
        checker_.reset();
        test::await(std::move(running));
        QCOMPARE(screen.events,
                 (QStringList{"notice: " + updateCheckingNotice(), "failure: " + updateFailedNotice()}));
    }

private:
    std::unique_ptr<test::FakeHttpServer> server_;
    std::unique_ptr<UpdateChecker> checker_;
};

QTEST_GUILESS_MAIN(TestUpdateCheckFlow)
#include "tst_update_check_flow.moc"
