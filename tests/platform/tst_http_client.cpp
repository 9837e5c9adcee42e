#include "platform/http_client.h"

#include "support/await.h"
#include "support/fake_http_server.h"

#include <QBuffer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace peld;
using namespace std::chrono_literals;
using test::FakeResponse;

Q_DECLARE_METATYPE(peld::HttpFailure)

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

    void failsWithoutAnAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<HttpFailure>("failure");
        QTest::newRow("silent peer") << FakeResponse::text("x").as(FakeResponse::Behaviour::neverAnswer)
                                     << HttpFailure::timeout;
        QTest::newRow("body cut off") << FakeResponse::text(QByteArray(4000, 'x')).as(FakeResponse::Behaviour::dropMidBody)
                                      << HttpFailure::network;
        QTest::newRow("broken chunks") << FakeResponse::text("abc").as(FakeResponse::Behaviour::brokenChunked)
                                       << HttpFailure::network;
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

    void followsRedirectsOnlyWhenAskedAndOnlyOnTheSameHost()
    {
        server_->respond("/moved", FakeResponse::empty(302).withHeader("Location", server_->url("/here").toEncoded()));
        server_->respond("/here", FakeResponse::text("here"));
        QCOMPARE(test::await(sendHttp({.url = server_->url("/moved")}, roomy)).status, 302);
        QCOMPARE(test::await(sendHttp({.url = server_->url("/moved"), .followRedirects = true}, roomy)).body,
                 QByteArray("here"));

        QUrl elsewhere = server_->url("/here");
        elsewhere.setHost(QStringLiteral("localhost"));
        server_->respond("/away", FakeResponse::empty(302).withHeader("Location", elsewhere.toEncoded()));
        QCOMPARE(failureOf({.url = server_->url("/away"), .followRedirects = true}, roomy), HttpFailure::refused);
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
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
