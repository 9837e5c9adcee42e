#include "fake_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace peld::test {

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 308: return "Resume Incomplete";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray headerBlock(const FakeResponse &response, bool chunked, qsizetype contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (response.announcedLength >= 0)
        head += "Content-Length: " + QByteArray::number(response.announcedLength) + "\r\n";
    else if (contentLength >= 0)
        head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

} // namespace

FakeResponse FakeResponse::withBody(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(QPair<QByteArray, QByteArray>("Content-Type", contentType));
    return r;
}

FakeResponse FakeResponse::json(const QByteArray &body, int status)
{
    return withBody(body, status, "application/json");
}

FakeResponse FakeResponse::text(const QByteArray &body, int status)
{
    return withBody(body, status, "text/plain; charset=utf-8");
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse r;
    r.status = status;
    return r;
}

FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

FakeResponse &FakeResponse::as(Behaviour b)
{
    behaviour = b;
    return *this;
}

FakeResponse &FakeResponse::trickling()
{
    behaviour = Behaviour::slow;
    chunkBytes = 1;
    chunkDelayMs = 100;
    return *this;
}

FakeResponse &FakeResponse::announcing(qint64 bytes)
{
    announcedLength = bytes;
    return *this;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

QByteArray RecordedRequest::pathOnly() const
{
    const qsizetype question = path.indexOf('?');
    return question < 0 ? path : path.left(question);
}

struct FakeHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool answered = false;
};

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    const QList<Connection *> open = std::exchange(connections_, {});
    for (Connection *connection : open) {
        if (connection->socket) {
            connection->socket->disconnect(this);
            connection->socket->abort();
        }
        delete connection;
    }
}

bool FakeHttpServer::listen()
{
    if (!server_.listen(QHostAddress::LocalHost, 0))
        return false;
    port_ = server_.serverPort();
    return true;
}

quint16 FakeHttpServer::port() const { return port_; }

void FakeHttpServer::stopListening() { server_.close(); }

bool FakeHttpServer::listenAgain()
{
    return server_.isListening() || server_.listen(QHostAddress::LocalHost, port_);
}

QUrl FakeHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void FakeHttpServer::respond(const QByteArray &path, FakeResponse response)
{
    respondInTurn(path, {std::move(response)});
}

void FakeHttpServer::respondInTurn(const QByteArray &path, QList<FakeResponse> responses)
{
    handlers_.remove(path);
    scripted_.insert(path, std::move(responses));
}

void FakeHttpServer::handle(const QByteArray &path, Handler handler)
{
    scripted_.remove(path);
    handlers_.insert(path, std::move(handler));
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : requests_) {
        if (request.pathOnly() == path)
            found.append(request);
    }
    return found;
}

int FakeHttpServer::openConnections() const
{
    int open = 0;
    for (const Connection *connection : connections_) {
        if (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        auto *connection = new Connection{socket, {}, false};
        connections_.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadable(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            connections_.removeOne(connection);
            if (connection->socket)
                connection->socket->deleteLater();
            delete connection;
        });
    }
}

void FakeHttpServer::onReadable(Connection *connection)
{
    connection->buffer += connection->socket->readAll();
    if (connection->answered)
        return;
    const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RecordedRequest request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    const qsizetype question = request.path.indexOf('?');
    if (question >= 0)
        request.query = request.path.mid(question + 1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append(qMakePair(name, value));
        if (name == "content-length")
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (connection->buffer.size() - bodyStart < contentLength)
        return;
    request.body = connection->buffer.mid(bodyStart, contentLength);
    connection->answered = true;
    requests_.append(request);
    emit requestReceived(request);
    answer(connection, request);
}

FakeResponse FakeHttpServer::responseFor(const RecordedRequest &request)
{
    const QByteArray path = request.pathOnly();
    if (const auto handler = handlers_.constFind(path); handler != handlers_.constEnd())
        return (*handler)(request);
    auto scripted = scripted_.find(path);
    if (scripted == scripted_.end() || scripted->isEmpty())
        return fallback_ ? fallback_(request) : FakeResponse::text("not found", 404);
    return scripted->size() > 1 ? scripted->takeFirst() : scripted->first();
}

void FakeHttpServer::answer(Connection *connection, const RecordedRequest &request)
{
    const FakeResponse response = responseFor(request);
    QTcpSocket *socket = connection->socket;
    using B = FakeResponse::Behaviour;
    switch (response.behaviour) {
    case B::neverAnswer:
        return;
    case B::normal:
        socket->write(headerBlock(response, false, response.body.size()) + response.body);
        socket->disconnectFromHost();
        return;
    case B::dropMidBody:
        socket->write(headerBlock(response, false, response.body.size()) + response.body.left(response.body.size() / 2));
        socket->disconnectFromHost();
        return;
    case B::brokenChunked:
        socket->write(headerBlock(response, true, 0) + QByteArray::number(response.body.size() + 100, 16) + "\r\n"
                      + response.body);
        socket->disconnectFromHost();
        return;
    case B::endless:
        socket->write(headerBlock(response, false, -1));
        sendForever(socket, response.body.isEmpty() ? QByteArray(64 * 1024, 'x') : response.body);
        return;
    case B::slow:
    case B::slowUnsized:
        socket->write(headerBlock(response, false, response.behaviour == B::slow ? response.body.size() : -1));
        sendSlowly(socket, response.body, qMax(1, response.chunkBytes), response.chunkDelayMs);
        return;
    }
}

void FakeHttpServer::sendSlowly(QPointer<QTcpSocket> socket, QByteArray rest, int chunkBytes, int delayMs)
{
    QTimer::singleShot(delayMs, this, [this, socket, rest, chunkBytes, delayMs] {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        slowBytesSent_ += socket->write(rest.left(chunkBytes));
        const QByteArray remaining = rest.mid(chunkBytes);
        if (remaining.isEmpty())
            socket->disconnectFromHost();
        else
            sendSlowly(socket, remaining, chunkBytes, delayMs);
    });
}

void FakeHttpServer::sendForever(QTcpSocket *socket, QByteArray piece)
{
    // Topped up whenever the client has taken most of what waits for it.
    const QPointer<QTcpSocket> guarded(socket);
    const auto topUp = [this, guarded, piece] {
        while (guarded && guarded->state() == QAbstractSocket::ConnectedState && guarded->bytesToWrite() < 256 * 1024) {
            const qint64 written = guarded->write(piece);
            if (written <= 0)
                break;
            endlessBytesSent_ += written;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    topUp();
}

} // namespace peld::test
