#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

class QIODevice;

namespace peld {

class Delay;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// How long one exchange may take: `connect` until the connection stands, `inactivity`
// for any silence after that (waiting for the answer or between parts of its body), and
// an overall deadline, so that a peer sending a trickle cannot hold an exchange for ever.
//
// The deadline is `deadlineBase` plus the time the exchange's bytes need at
// `slowestBytesPerSecond`, the rate of a poor mobile connection: first the request body,
// then, once the answer's head arrives, its announced length. With 3 minutes and 32 KiB/s
// that is 3 minutes for a JSON answer, 4 min 36 s for a 3 MiB upload chunk and about
// 38 minutes for a 65 MiB download. With `slowestBytesPerSecond` 0 the deadline is the
// base alone.
struct HttpTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds inactivity{60000};
    std::chrono::milliseconds deadlineBase{180000};
    qint64 slowestBytesPerSecond = 32 * 1024;
    // Where the deadline's waits come from; null for a timer of the exchange. Tests pass
    // a delay they end themselves.
    Delay *deadlineTimer = nullptr;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Sends "Content-Length: 0" also when the body is empty. POST, PUT and PATCH always
    // send their length, 0 included.
    bool alwaysSendLength = false;
    // Which redirects are followed; none leaves https, and every target must be an address
    // we may fetch from. A redirect refused ends the exchange with `HttpFailure::redirect`.
    enum class Redirects {
        none,     // a redirect is the answer
        sameHost, // only to the same host and port
        anyHost,  // to any host
    };
    Redirects redirects = Redirects::none;
    // A body of status 200 is written here as it arrives instead of being kept, whatever
    // its size; the client holds no more than `sinkBufferBytes` of it at a time.
    QIODevice *sink = nullptr;
    // The most the sink may take: a body announced longer is refused before any of it is
    // written, and one that runs past it ends the exchange at once, the bytes past it
    // unwritten; both with `HttpFailure::tooLarge`. No bound when absent.
    std::optional<qint64> maxSinkBytes;
    // A longer body that is kept (not written to the sink) ends the exchange with
    // `HttpFailure::tooLarge`, as soon as its announced length or its bytes pass this.
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    // Once this finishes, the exchange ends at once as a broken connection
    // (`HttpFailure::network`) and the connection is dropped; none when absent.
    std::optional<QFuture<void>> stopWhen;

    static constexpr qint64 sinkBufferBytes = 256 * 1024;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers; // names in lower case

    // The value of a header, whatever the letter case of `name`; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// Why an exchange gave no answer.
enum class HttpFailure {
    network,  // no connection (including the connection time-out) or a broken one
    tls,      // the secure connection could not be made
    timeout,  // the peer went silent for longer than the inactivity time-out
    deadline, // the exchange went on past its overall deadline
    tooLarge, // the body passed `maxBodyBytes`
    refused,  // the address is not one we may fetch (plain http off this machine)
    redirect, // a redirect the request does not allow (see `HttpRequest::Redirects`)
    sink,     // writing the body to the sink failed
};

class HttpError : public std::runtime_error {
public:
    HttpError(HttpFailure failure, const QString &detail)
        : std::runtime_error(detail.toStdString()), failure_(failure) {}
    HttpFailure failure() const noexcept { return failure_; }

private:
    HttpFailure failure_;
};

// One request over a client of its own, which is closed afterwards. Any HTTP status is
// an answer; failures without one raise `HttpError`. TLS errors are never ignored.
QCoro::Task<HttpResponse> sendHttp(HttpRequest request, HttpTimeouts timeouts = {});

} // namespace peld
