#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <stdexcept>

class QIODevice;

namespace peld {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// How long one exchange may take: `connect` until the connection stands, `inactivity`
// for any silence after that (waiting for the answer or between parts of its body).
struct HttpTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds inactivity{60000};
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Sends "Content-Length: 0" also when the body is empty.
    bool alwaysSendLength = false;
    // Redirects are followed only when asked, and then only to the same host without
    // leaving https.
    bool followRedirects = false;
    // A body of status 200 is written here as it arrives instead of being kept.
    QIODevice *sink = nullptr;
    // A longer body ends the exchange with `HttpFailure::tooLarge`.
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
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
    tooLarge, // the body passed `maxBodyBytes`
    refused,  // the address is not one we may fetch (plain http off this machine)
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
