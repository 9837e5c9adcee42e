#include "frame/update/update_checker.h"
#include "support/await.h"
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <QTest>

using namespace peld;
using namespace std::chrono_literals;
using test::FakeResponse;

namespace {

const QByteArray feedPath = "/peld/latest.json";
const QByteArray feedBody = R"({"windows": {"version": "0.47.0", "url": "https://apps.example.com/peld"}})";

// Short limits so a silent server fails the fetch quickly.
constexpr HttpTimeouts quickTimeouts{300ms, 300ms};
// Limits a loaded machine cannot reach, for fetches that are meant to get their answer.
constexpr HttpTimeouts roomyTimeouts{5s, 5s};

} // namespace

class TestUpdateChecker : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        server_ = std::make_unique<test::FakeHttpServer>();
        QVERIFY(server_->listen());
    }
    void cleanup() { server_.reset(); }

    void fetchesTheFeed()
    {
        server_->respond(feedPath, FakeResponse::json(feedBody));
        UpdateChecker checker(server_->url(feedPath), roomyTimeouts);
        const UpdateFetch fetched = test::await(checker.fetch());
        QVERIFY(fetched.ok);
        QCOMPARE(fetched.body, QString::fromUtf8(feedBody));

        QCOMPARE(server_->requests().size(), 1);
        const test::RecordedRequest &request = server_->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, feedPath);
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QVERIFY(request.body.isEmpty());
    }

    void refusesStatusesOtherThan200_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not modified") << 304;
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 500;
        QTest::newRow("no content") << 204;
    }
    void refusesStatusesOtherThan200()
    {
        QFETCH(int, status);
        FakeResponse response = status == 304 || status == 204 ? FakeResponse::empty(status)
                                                               : FakeResponse::json(feedBody, status);
        server_->respond(feedPath, response);
        UpdateChecker checker(server_->url(feedPath), roomyTimeouts);
        QCOMPARE(test::await(checker.fetch()), UpdateFetch::failed());
        QCOMPARE(server_->requests().size(), 1);
    }

    void limitsTheBodySize_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("slowly");
        QTest::addColumn<bool>("ok");
        QTest::newRow("exactly the limit") << qsizetype(16384) << false << true;
        QTest::newRow("one byte over") << qsizetype(16385) << false << false;
        QTest::newRow("far over") << qsizetype(1 << 20) << false << false;
        QTest::newRow("limit in chunks") << qsizetype(16384) << true << true;
        QTest::newRow("over in chunks") << qsizetype(16385) << true << false;
    }
    void limitsTheBodySize()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, slowly);
        QFETCH(bool, ok);
        QByteArray body = feedBody;
        body += QByteArray(size - body.size(), ' ');
        FakeResponse response = FakeResponse::json(body);
        if (slowly) {
            response.as(FakeResponse::Behaviour::slow);
            response.chunkBytes = 4096;
            response.chunkDelayMs = 10;
        }
        server_->respond(feedPath, response);
        UpdateChecker checker(server_->url(feedPath), roomyTimeouts);
        const UpdateFetch fetched = test::await(checker.fetch());
        QCOMPARE(fetched.ok, ok);
        if (ok)
            QCOMPARE(fetched.body.size(), size);
    }

    // Neither an error answer's body nor an oversized feed is read to its end.
    void stopsReadingAsSoonAsTheAnswerIsRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("announced");
        QTest::newRow("not found, with a long body") << 404 << true;
        QTest::newRow("oversized feed") << 200 << true;
        QTest::newRow("oversized feed, length not given") << 200 << false;
        QTest::newRow("not found, length not given") << 404 << false;
    }
    void stopsReadingAsSoonAsTheAnswerIsRefused()
    {
        QFETCH(int, status);
        QFETCH(bool, announced);
        const qsizetype size = 4 << 20;
        FakeResponse response = FakeResponse::json(QByteArray(size, ' '), status).as(FakeResponse::Behaviour::slow);
        response.chunkBytes = 16 << 10;
        response.chunkDelayMs = 5;
        if (!announced)
            response.behaviour = FakeResponse::Behaviour::slowUnsized;
        server_->respond(feedPath, response);
        UpdateChecker checker(server_->url(feedPath), roomyTimeouts);
        QCOMPARE(test::await(checker.fetch(), 60000), UpdateFetch::failed());
        QVERIFY2(server_->slowBytesSent() < size / 4, qPrintable(QString::number(server_->slowBytesSent())));
        QTRY_COMPARE(server_->openConnections(), 0);
    }

    // A peer that keeps every wait short but never finishes is cut off as a whole.
    void endsAFetchThatOverrunsItsOverallDeadline()
    {
        FakeResponse response = FakeResponse::json(feedBody).as(FakeResponse::Behaviour::slow);
        response.chunkBytes = 1;
        response.chunkDelayMs = 250; // about 20 seconds for the whole feed
        server_->respond(feedPath, response);
        UpdateChecker checker(server_->url(feedPath), {5s, 5s, 1s, 0});
        QCOMPARE(test::await(checker.fetch(), 15000), UpdateFetch::failed());
        QTRY_COMPARE(server_->openConnections(), 0);
    }

    void failsOnABrokenAnswer_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("dropped mid-body") << int(FakeResponse::Behaviour::dropMidBody);
        QTest::newRow("broken chunked body") << int(FakeResponse::Behaviour::brokenChunked);
        QTest::newRow("never answers") << int(FakeResponse::Behaviour::neverAnswer);
    }
    void failsOnABrokenAnswer()
    {
        QFETCH(int, behaviour);
        server_->respond(feedPath, FakeResponse::json(feedBody).as(FakeResponse::Behaviour(behaviour)));
        UpdateChecker checker(server_->url(feedPath), quickTimeouts);
        QCOMPARE(test::await(checker.fetch(), 5000), UpdateFetch::failed());
        QCOMPARE(server_->requests().size(), 1);
    }

    // Each chunk resets the wait: a steady trickle is fine, a pause longer than the wait is not.
    void waitsForEachChunk_data()
    {
        QTest::addColumn<int>("chunkDelayMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("ok");
        QTest::newRow("steady trickle") << 20 << 3000 << true;
        QTest::newRow("pause longer than the wait") << 1000 << 150 << false;
    }
    void waitsForEachChunk()
    {
        QFETCH(int, chunkDelayMs);
        QFETCH(int, waitMs);
        QFETCH(bool, ok);
        FakeResponse response = FakeResponse::json(feedBody).as(FakeResponse::Behaviour::slow);
        response.chunkBytes = 16;
        response.chunkDelayMs = chunkDelayMs;
        server_->respond(feedPath, response);
        // Only the wait between chunks is under test: connecting gets room on a busy machine.
        UpdateChecker checker(server_->url(feedPath), {5s, std::chrono::milliseconds(waitMs)});
        const UpdateFetch expected = ok ? UpdateFetch::succeeded(QString::fromUtf8(feedBody)) : UpdateFetch::failed();
        QCOMPARE(test::await(checker.fetch(), 60000), expected);
    }

    void dropsTheConnectionOfASilentServer()
    {
        server_->respond(feedPath, FakeResponse::json(feedBody).as(FakeResponse::Behaviour::neverAnswer));
        UpdateChecker checker(server_->url(feedPath), quickTimeouts);
        QFuture<UpdateFetch> future = checker.fetch();
        QTRY_COMPARE(server_->openConnections(), 1);
        QCOMPARE(test::await(future, 5000), UpdateFetch::failed());
        QTRY_COMPARE(server_->openConnections(), 0);
    }

    void cancelEndsARunningFetch()
    {
        server_->respond(feedPath, FakeResponse::json(feedBody).as(FakeResponse::Behaviour::neverAnswer));
        auto checker = std::make_unique<UpdateChecker>(server_->url(feedPath), HttpTimeouts{60s, 60s});
        QFuture<UpdateFetch> first = checker->fetch();
        QFuture<UpdateFetch> second = checker->fetch();
        QTRY_COMPARE(server_->requests().size(), 2);
        checker->cancel();
        QCOMPARE(test::await(first, 1000), UpdateFetch::failed());
        QFuture<UpdateFetch> third = checker->fetch();
        checker.reset();
        QCOMPARE(test::await(second, 1000), UpdateFetch::failed());
        QCOMPARE(test::await(third, 1000), UpdateFetch::failed());
    }

    void replacesMalformedUtf8()
    {
        server_->respond(feedPath, FakeResponse::json(QByteArray("{\"a\": \"x\xff\xfey\"}")));
        UpdateChecker checker(server_->url(feedPath), roomyTimeouts);
        const UpdateFetch fetched = test::await(checker.fetch());
        QVERIFY(fetched.ok);
        QVERIFY(fetched.body.contains(QChar::ReplacementCharacter));
        QVERIFY(fetched.body.startsWith(QLatin1String("{\"a\": \"x")));
    }

    void refusesUnsafeAddressesWithoutARequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http elsewhere") << "http://www.example.com/peld/latest.json";
        QTest::newRow("ftp") << "ftp://127.0.0.1/peld/latest.json";
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("empty") << "";
    }
    void refusesUnsafeAddressesWithoutARequest()
    {
        QFETCH(QString, address);
        UpdateChecker checker{QUrl(address), quickTimeouts};
        const QFuture<UpdateFetch> future = checker.fetch();
        QVERIFY(future.isFinished());
        QCOMPARE(future.result(), UpdateFetch::failed());
        QVERIFY(server_->requests().isEmpty());
    }

    void followsASafeRedirectOnly()
    {
        server_->respond("/old", FakeResponse::empty(302).withHeader("Location", server_->url(feedPath).toEncoded()));
        server_->respond(feedPath, FakeResponse::json(feedBody));
        server_->respond("/away", FakeResponse::empty(302).withHeader("Location", "http://www.example.com/latest.json"));
        UpdateChecker moved(server_->url("/old"), roomyTimeouts);
        QVERIFY(test::await(moved.fetch()).ok);
        UpdateChecker away(server_->url("/away"), roomyTimeouts);
        QCOMPARE(test::await(away.fetch()), UpdateFetch::failed());
    }

    void buildFeedIsHttps()
    {
        const QUrl feed = UpdateChecker::defaultFeedUri();
        QCOMPARE(feed.scheme(), QStringLiteral("https"));
        QVERIFY(!feed.host().isEmpty());
        QCOMPARE(feed.path(), QStringLiteral("/peld/latest.json"));
    }

private:
    std::unique_ptr<test::FakeHttpServer> server_;
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_update_checker.moc"
