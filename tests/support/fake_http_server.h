#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace peld::test {

// One scripted answer of the fake server.
struct FakeResponse {
    // How the server delivers the answer.
    enum class Behaviour {
        normal,        // the whole answer at once
        slow,          // the body in chunks of `chunkBytes`, one every `chunkDelayMs`
        slowUnsized,   // as slow, with no length given: the body ends when the connection closes
        neverAnswer,   // reads the request and keeps the connection open without a word
        dropMidBody,   // announces the whole body, sends half of it, then drops the connection
        brokenChunked, // a chunked body whose chunk claims more bytes than come before the close
        endless,       // `body` over and over as fast as the client takes it, until it hangs up
                       // (with no length given unless `announcedLength` is set)
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Behaviour behaviour = Behaviour::normal;
    int chunkBytes = 64;
    int chunkDelayMs = 50;
    qint64 announcedLength = -1; // when set, the Content-Length sent whatever the body

    static FakeResponse withBody(const QByteArray &body, int status, const QByteArray &contentType);
    static FakeResponse json(const QByteArray &body, int status = 200);
    static FakeResponse text(const QByteArray &body, int status = 200);
    static FakeResponse empty(int status);
    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
    FakeResponse &as(Behaviour b);
    // The body one byte every 100 ms, with its length announced.
    FakeResponse &trickling();
    // Announces `bytes` as the body's length, however long the body really is.
    FakeResponse &announcing(qint64 bytes);
};

} // namespace peld::test

Q_DECLARE_METATYPE(peld::test::FakeResponse)

namespace peld::test {

// One request as the server received it. Header names are lower case.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;  // with the query, as sent
    QByteArray query; // the part after "?", if any
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    QByteArray pathOnly() const;
};

// A small scripted HTTP/1.1 server on 127.0.0.1 with a port chosen by the system.
// Answers are set per path (without the query): a list of answers is used in order and
// its last answer repeats; a handler answers from the request. Unknown paths get 404.
// Every request is logged. The server closes each connection after its answer.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Starts listening on 127.0.0.1; false when no port could be had.
    bool listen();
    quint16 port() const;
    // Stops taking connections (they are refused) and takes them again on the same port.
    void stopListening();
    bool listenAgain();
    // "http://127.0.0.1:<port>" + path.
    QUrl url(const QString &path = QStringLiteral("/")) const;

    void respond(const QByteArray &path, FakeResponse response);
    void respondInTurn(const QByteArray &path, QList<FakeResponse> responses);
    void handle(const QByteArray &path, Handler handler);
    // Answers every request that no path-specific answer or handler takes.
    void handleOthers(Handler handler) { fallback_ = std::move(handler); }

    const QList<RecordedRequest> &requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    void clearRequests() { requests_.clear(); }

    // Connections currently open (a client that dropped its end is no longer counted).
    int openConnections() const;
    // Body bytes handed to the sockets by slow answers so far.
    qint64 slowBytesSent() const { return slowBytesSent_; }
    // Body bytes handed to the sockets by endless answers so far.
    qint64 endlessBytesSent() const { return endlessBytesSent_; }

signals:
    void requestReceived(const peld::test::RecordedRequest &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadable(Connection *connection);
    void answer(Connection *connection, const RecordedRequest &request);
    FakeResponse responseFor(const RecordedRequest &request);
    void sendSlowly(QPointer<QTcpSocket> socket, QByteArray rest, int chunkBytes, int delayMs);
    void sendForever(QTcpSocket *socket, QByteArray piece);

    QTcpServer server_;
    quint16 port_ = 0;
    QHash<QByteArray, QList<FakeResponse>> scripted_;
    QHash<QByteArray, Handler> handlers_;
    Handler fallback_;
    QList<RecordedRequest> requests_;
    QList<Connection *> connections_;
    qint64 slowBytesSent_ = 0;
    qint64 endlessBytesSent_ = 0;
};

} // namespace peld::test
