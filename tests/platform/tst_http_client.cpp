#include "platform/http_client.h"

#include "core/task_future.h"

#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/manual_delay.h"

#include <QBuffer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace peld;
using namespace std::chrono_literals;
using test::FakeResponse;

Q_DECLARE_METATYPE(peld::HttpFailure)
Q_DECLARE_METATYPE(std::optional<peld::HttpFailure>)

namespace {

// Short limits so a silent peer fails the exchange quickly.
constexpr HttpTimeouts quick{2s, 300ms};
// Limits a loaded machine cannot reach, for exchanges meant to get their answer.
constexpr HttpTimeouts roomy{10s, 10s};

std::optional<HttpFailure> failureOf(HttpRequest request, HttpTimeouts timeouts)
{
    try {
        test::await(sendHttp(std::move(request), timeouts), 20000);
    } catch (const HttpError &e) {
        return e.failure();
    }
    return std::nullopt;
}

// A sink that notes the largest piece written to it at once.
class MeasuringSink final : public QIODevice {
public:
    MeasuringSink() { open(QIODevice::WriteOnly); }
    qint64 total = 0;
    qint64 largestWrite = 0;
    int writes = 0;
    QByteArray head; // the first bytes written, to check the content

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (head.size() < 64)
            head += QByteArray(data, qMin<qint64>(size, 64 - head.size()));
        total += size;
        largestWrite = qMax(largestWrite, size);
        ++writes;
        return size;
    }
};

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
    std::unique_ptr<test::FakeHttpServer> server_;

private slots:
    void init()
    {
        server_ = std::make_unique<test::FakeHttpServer>();
        QVERIFY(server_->listen());
    }
    void cleanup() { server_.reset(); }

    void sendsTheRequestAndKeepsTheAnswer()
    {
        server_->respond("/echo", FakeResponse::json(R"({"ok":true})", 201).withHeader("Retry-After", "7"));
        HttpRequest request{.method = "PATCH", .url = server_->url("/echo"), .headers = {{"X-Test", "1"}}, .body = "abc"};
        const HttpResponse response = test::await(sendHttp(request, roomy));
        QCOMPARE(response.status, 201);
        QCOMPARE(response.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(response.header("RETRY-after"), QByteArray("7"));
        const test::RecordedRequest seen = server_->requests().value(0);
        QCOMPARE(seen.method, QByteArray("PATCH"));
        QCOMPARE(seen.body, QByteArray("abc"));
        QCOMPARE(seen.header("x-test"), QByteArray("1"));
        QCOMPARE(seen.header("content-length"), QByteArray("3"));

        // An error status is an answer too; an empty body gets its length only when asked.
        server_->respond("/gone", FakeResponse::text("gone", 404));
        QCOMPARE(test::await(sendHttp({.method = "DELETE", .url = server_->url("/gone"), .alwaysSendLength = true}, roomy))
                     .status,
                 404);
        QCOMPARE(server_->requestsTo("/gone").value(0).header("content-length"), QByteArray("0"));
    }

    void announcesTheLengthOfEveryUpload_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("length"); // empty: no header
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("0");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("0");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray("0");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray();
    }
    void announcesTheLengthOfEveryUpload()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, length);
        server_->respond("/up", FakeResponse::empty(204));
        QCOMPARE(test::await(sendHttp({.method = method, .url = server_->url("/up")}, roomy)).status, 204);
        const test::RecordedRequest seen = server_->requestsTo("/up").value(0);
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.header("content-length"), length);
    }

    void failsWithoutAnAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<HttpFailure>("failure");
        QTest::newRow("silent peer") << FakeResponse::text("x").as(FakeResponse::Behaviour::neverAnswer)
                                     << HttpFailure::timeout;
        QTest::newRow("body cut off") << FakeResponse::text(QByteArray(4000, 'x')).as(FakeResponse::Behaviour::dropMidBody)
                                      << HttpFailure::network;
        // A chunked body cut short by a close is left out: Qt at times ends such a reply as
        // if it were whole, and nothing in the reply tells the two apart. What reads a body
        // checks it instead (a feed or listing must parse, a download must have its size).
        QTest::newRow("too large") << FakeResponse::text(QByteArray(5000, 'x')) << HttpFailure::tooLarge;
    }
    void failsWithoutAnAnswer()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(HttpFailure, failure);
        server_->respond("/x", answer);
        QCOMPARE(failureOf({.url = server_->url("/x"), .maxBodyBytes = 4096}, quick), failure);
    }

    void refusesAddressesThatWouldTravelInTheClear()
    {
        QCOMPARE(failureOf({.url = QUrl(QStringLiteral("http://example.com/x"))}, quick), HttpFailure::refused);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QCOMPARE(failureOf({.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))}, quick), HttpFailure::network);
    }

    void neverAcceptsABrokenSecureConnection()
    {
        // A peer that answers the TLS greeting with plain text.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost, 0));
        connect(&plain, &QTcpServer::newConnection, this, [&plain] {
            QTcpSocket *socket = plain.nextPendingConnection();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        });
        QCOMPARE(failureOf({.url = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(plain.serverPort()))}, roomy),
                 HttpFailure::tls);
    }

    // Redirects are followed only as the request allows: the same host, or any host we may
    // fetch from; never to plain http off this machine.
    void followsRedirectsOnlyAsAllowed_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");                     // the answer's status, 0 for a failure
        QTest::addColumn<std::optional<HttpFailure>>("failure");
        using R = HttpRequest::Redirects;
        QTest::newRow("not asked: the redirect is the answer") << int(R::none) << QByteArray("/moved") << 302
                                                               << std::optional<HttpFailure>();
        QTest::newRow("same host, followed") << int(R::sameHost) << QByteArray("/moved") << 200
                                             << std::optional<HttpFailure>();
        QTest::newRow("same host, to another host") << int(R::sameHost) << QByteArray("/away") << 0
                                                    << std::optional(HttpFailure::redirect);
        QTest::newRow("same host, to another name") << int(R::sameHost) << QByteArray("/named") << 0
                                                    << std::optional(HttpFailure::redirect);
        QTest::newRow("any host, to another host") << int(R::anyHost) << QByteArray("/away") << 200
                                                   << std::optional<HttpFailure>();
        QTest::newRow("any host, to plain http elsewhere") << int(R::anyHost) << QByteArray("/clear") << 0
                                                           << std::optional(HttpFailure::redirect);
    }
    void followsRedirectsOnlyAsAllowed()
    {
        QFETCH(int, policy);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(std::optional<HttpFailure>, failure);
        // Another port is another host.
        test::FakeHttpServer other;
        QVERIFY(other.listen());
        other.respond("/here", FakeResponse::text("there"));
        server_->respond("/moved", FakeResponse::empty(302).withHeader("Location", server_->url("/here").toEncoded()));
        server_->respond("/here", FakeResponse::text("here"));
        server_->respond("/away", FakeResponse::empty(302).withHeader("Location", other.url("/here").toEncoded()));
        QUrl named = server_->url("/here");
        named.setHost(QStringLiteral("localhost"));
        server_->respond("/named", FakeResponse::empty(302).withHeader("Location", named.toEncoded()));
        server_->respond("/clear", FakeResponse::empty(302).withHeader("Location", "http://www.example.com/here"));
        const HttpRequest request{.url = server_->url(QString::fromLatin1(path)),
                                  .redirects = HttpRequest::Redirects(policy)};
        QCOMPARE(failureOf(request, roomy), failure);
        if (failure)
            return;
        const HttpResponse response = test::await(sendHttp(request, roomy));
        QCOMPARE(response.status, status);
        if (status == 200)
            QCOMPARE(response.body, path == "/away" ? QByteArray("there") : QByteArray("here"));
    }

    // A kept body announced longer than its limit ends the exchange before it is read.
    void refusesAnAnnouncedOversizedBodyAtItsHead()
    {
        server_->respond("/long", FakeResponse::text(QByteArray(600, 'x')).trickling());
        QCOMPARE(failureOf({.url = server_->url("/long"), .maxBodyBytes = 8}, roomy), HttpFailure::tooLarge);
        QVERIFY2(server_->slowBytesSent() < 8, qPrintable(QString::number(server_->slowBytesSent())));
        QTRY_COMPARE(server_->openConnections(), 0);
    }

    // The caller's stop ends a running exchange at once and drops its connection, also one
    // stopped before it began.
    void stopsWhenTheCallerSays_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("while waiting for the answer") << false;
        QTest::newRow("before it began") << true;
    }
    void stopsWhenTheCallerSays()
    {
        QFETCH(bool, stoppedFirst);
        server_->respond("/silent", FakeResponse::text("x").as(FakeResponse::Behaviour::neverAnswer));
        OnceAnswer<void> stop;
        if (stoppedFirst)
            stop.answer();
        const HttpTimeouts patient{60s, 60s};
        QFuture<HttpResponse> running =
            toFuture(sendHttp({.url = server_->url("/silent"), .stopWhen = stop.future()}, patient));
        if (!stoppedFirst) {
            QTRY_COMPARE(server_->openConnections(), 1);
            QVERIFY(!running.isFinished());
            stop.answer();
        }
        try {
            test::await(running, 5000);
            QFAIL("the exchange was answered");
        } catch (const HttpError &e) {
            QCOMPARE(e.failure(), HttpFailure::network);
        }
        QTRY_COMPARE(server_->openConnections(), 0);
    }

    void streamsOnlyASuccessfulBodyIntoTheSink()
    {
        server_->respond("/file", FakeResponse::withBody(QByteArray(100000, 'z'), 200, "application/octet-stream"));
        server_->respond("/missing", FakeResponse::text("no such file", 404));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        const HttpResponse found = test::await(sendHttp({.url = server_->url("/file"), .sink = &sink}, roomy));
        QCOMPARE(found.status, 200);
        QVERIFY(found.body.isEmpty());
        QCOMPARE(sink.data(), QByteArray(100000, 'z'));

        QBuffer untouched;
        untouched.open(QIODevice::WriteOnly);
        const HttpResponse missing = test::await(sendHttp({.url = server_->url("/missing"), .sink = &untouched}, roomy));
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.body, QByteArray("no such file"));
        QVERIFY(untouched.data().isEmpty());
    }

    // A body for the sink has no size limit and is written out as it comes, a bounded
    // piece at a time; a body that is kept still has its limit.
    void streamsABodyOfAnySizeIntoTheSink()
    {
        const qint64 size = 12 * 1024 * 1024 + 7;
        QByteArray body(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            body[i] = char(i % 251);
        server_->respond("/big", FakeResponse::withBody(body, 200, "application/octet-stream"));
        MeasuringSink sink;
        const HttpResponse response =
            test::await(sendHttp({.url = server_->url("/big"), .sink = &sink, .maxBodyBytes = 4096}, roomy));
        QCOMPARE(response.status, 200);
        QVERIFY(response.body.isEmpty());
        QCOMPARE(sink.total, size);
        QCOMPARE(sink.head, body.left(64));
        QVERIFY(sink.writes > 1);
        // Qt may hand over a few bytes more than its read buffer holds.
        QVERIFY2(sink.largestWrite <= 2 * HttpRequest::sinkBufferBytes, qPrintable(QString::number(sink.largestWrite)));

        server_->respond("/refused", FakeResponse::text(QByteArray(5000, 'x'), 403));
        MeasuringSink untouched;
        QCOMPARE(failureOf({.url = server_->url("/refused"), .sink = &untouched, .maxBodyBytes = 4096}, roomy),
                 HttpFailure::tooLarge);
        QCOMPARE(untouched.total, 0);
    }

    // A bound on the sink refuses a longer announced body before writing any of it, and
    // stops one that runs on past it with nothing past the bound written.
    void aSinkTakesNoMoreThanItsBound_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<qint64>("mostWritten");
        const QByteArray piece(1000, 'b');
        QTest::newRow("exactly the bound") << FakeResponse::withBody(QByteArray(4096, 'b'), 200, "application/octet-stream")
                                           << true << qint64(4096);
        QTest::newRow("one byte more announced")
            << FakeResponse::withBody(QByteArray(4097, 'b'), 200, "application/octet-stream") << false << qint64(0);
        QTest::newRow("ten terabytes announced")
            << FakeResponse::withBody(piece, 200, "application/octet-stream")
                   .as(FakeResponse::Behaviour::endless)
                   .announcing(qint64(10) * 1000 * 1000 * 1000 * 1000)
            << false << qint64(0);
        QTest::newRow("a body that never ends") << FakeResponse::withBody(piece, 200, "application/octet-stream")
                                                       .as(FakeResponse::Behaviour::endless)
                                                << false << qint64(4096);
    }
    void aSinkTakesNoMoreThanItsBound()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, taken);
        QFETCH(qint64, mostWritten);
        server_->respond("/file", response);
        MeasuringSink sink;
        const HttpRequest request{.url = server_->url("/file"), .sink = &sink, .maxSinkBytes = 4096};
        if (taken)
            QCOMPARE(test::await(sendHttp(request, roomy)).status, 200);
        else
            QCOMPARE(failureOf(request, roomy), HttpFailure::tooLarge);
        QVERIFY2(sink.total <= mostWritten, qPrintable(QString::number(sink.total)));
        if (taken)
            QCOMPARE(sink.total, mostWritten);
    }

    // The deadline is the base and the request body's time at the slowest rate; when it
    // passes after the answer's head, a download's announced length adds its own time once.
    // An answer kept in memory gets no more time.
    void endsAnExchangeThatOutlastsItsDeadline_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("GET of a small answer") << QByteArray("GET") << 0 << 600 << false << QList<int>{180000};
        QTest::newRow("download of a small file") << QByteArray("GET") << 0 << 600 << true << QList<int>{180000, 18};
        QTest::newRow("GET of 1 MiB kept") << QByteArray("GET") << 0 << 1048576 << false << QList<int>{180000};
        QTest::newRow("download of 1 MiB") << QByteArray("GET") << 0 << 1048576 << true << QList<int>{180000, 32000};
        QTest::newRow("PUT of 1 MiB") << QByteArray("PUT") << 1048576 << 600 << false << QList<int>{212000};
    }
    void endsAnExchangeThatOutlastsItsDeadline()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, sent);
        QFETCH(int, answered);
        QFETCH(bool, download);
        QFETCH(QList<int>, waits);
        server_->respond("/slow", FakeResponse::text(QByteArray(answered, 'x')).trickling());
        test::ManualDelay deadlines;
        HttpTimeouts timeouts = roomy;
        timeouts.deadlineTimer = &deadlines;
        MeasuringSink sink;

        std::optional<HttpFailure> failure;
        bool done = false;
        auto exchange = [&]() -> QCoro::Task<void> {
            try {
                co_await sendHttp({.method = method,
                                   .url = server_->url("/slow"),
                                   .body = QByteArray(sent, 'b'),
                                   .sink = download ? &sink : nullptr},
                                  timeouts);
            } catch (const HttpError &e) {
                failure = e.failure();
            }
            done = true;
        };
        const QCoro::Task<void> running = exchange();
        // The body trickles in, one byte every 100 ms, without a silence long enough to end it.
        QTRY_VERIFY(server_->slowBytesSent() >= 5);
        for (qsizetype i = 0; i < waits.size(); ++i) {
            QTRY_COMPARE(deadlines.requested(), waits.mid(0, i + 1));
            QVERIFY(!done);
            deadlines.finishAll();
        }
        QTRY_VERIFY(done);
        QCOMPARE(deadlines.requested(), waits);
        QCOMPARE(failure, std::optional(HttpFailure::deadline));
        QVERIFY(server_->slowBytesSent() < answered);
    }

    // A kept answer that announces more than it may hold ends at once, however slowly it
    // then comes; a download into the sink is not held to that limit.
    void anAnnouncedLengthAboveTheLimitEndsAKeptAnswer()
    {
        server_->respond("/huge", FakeResponse::json(QByteArray(600, ' ')).trickling().announcing(1LL << 30));
        test::ManualDelay deadlines;
        HttpTimeouts timeouts = roomy;
        timeouts.deadlineTimer = &deadlines;
        QCOMPARE(failureOf({.url = server_->url("/huge")}, timeouts), HttpFailure::tooLarge);
        // Never given the time a gigabyte would take.
        QCOMPARE(deadlines.requested(), QList<int>{180000});
        QVERIFY(server_->slowBytesSent() < 600);
    }

    // Without a timer from outside, the exchange's own timer keeps the deadline.
    void theExchangesOwnTimerKeepsTheDeadline()
    {
        using namespace std::chrono_literals;
        server_->respond("/slow", FakeResponse::text(QByteArray(600, 'x')).trickling());
        HttpTimeouts timeouts = roomy;
        timeouts.deadlineBase = 300ms;
        QCOMPARE(failureOf({.url = server_->url("/slow")}, timeouts), HttpFailure::deadline);
        QVERIFY(server_->slowBytesSent() < 600);
    }

    void anExchangeWithinItsDeadlineIsAnswered()
    {
        server_->respond("/quick", FakeResponse::text("done"));
        test::ManualDelay deadlines;
        HttpTimeouts timeouts = roomy;
        timeouts.deadlineTimer = &deadlines;
        QCOMPARE(test::await(sendHttp({.url = server_->url("/quick")}, timeouts)).body, QByteArray("done"));
        // The deadline passing afterwards changes nothing.
        deadlines.finishAll();
        QCoreApplication::processEvents();
        QCOMPARE(deadlines.requested(), QList<int>{180000});
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
