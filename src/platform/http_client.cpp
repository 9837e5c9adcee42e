#include "platform/http_client.h"

#include "core/delay.h"
#include "core/task_future.h"
#include "platform/web_address_policy.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace peld {

Q_LOGGING_CATEGORY(lcHttp, "peld.http")

QByteArray HttpResponse::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == wanted)
            return value;
    }
    return {};
}

bool HttpResponse::hasHeader(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &entry : headers) {
        if (entry.first == wanted)
            return true;
    }
    return false;
}

namespace {

bool redirectAllowed(HttpRequest::Redirects policy, const QUrl &from, const QUrl &to)
{
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        return false;
    if (!isSafeWebAddress(to, PlainHttp::ThisMachineOnly))
        return false;
    switch (policy) {
    case HttpRequest::Redirects::none:
        return false;
    case HttpRequest::Redirects::sameHost:
        return from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && from.port() == to.port();
    case HttpRequest::Redirects::anyHost:
        return true;
    }
    return false;
}

HttpFailure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return HttpFailure::tls;
    case QNetworkReply::TimeoutError:
        return HttpFailure::timeout;
    default:
        return HttpFailure::network;
    }
}

// Methods whose requests carry a body: they always announce its length, 0 included,
// since servers answer 411 to a body-less PUT without one.
bool carriesBody(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH";
}

// One exchange: owns its client, reply and watchdog, and answers once.
class Exchange final : public QObject {
public:
    Exchange(HttpRequest request, HttpTimeouts timeouts) : request_(std::move(request)), timeouts_(timeouts)
    {
        watchdog_.setSingleShot(true);
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            if (connected_)
                fail(HttpFailure::timeout, QStringLiteral("no answer in time"));
            else
                fail(HttpFailure::network, QStringLiteral("could not connect in time"));
        });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &Exchange::onDeadline);
    }

    ~Exchange() override { fail(HttpFailure::network, QStringLiteral("abandoned")); }

    QFuture<HttpResponse> future() { return answer_.future(); }

    void start()
    {
        if (!isSafeWebAddress(request_.url, PlainHttp::ThisMachineOnly)) {
            fail(HttpFailure::refused, QStringLiteral("address refused"));
            return;
        }
        QNetworkRequest request(request_.url);
        for (const auto &[name, value] : request_.headers)
            request.setRawHeader(name, value);
        if (!request_.body.isEmpty() || request_.alwaysSendLength || carriesBody(request_.method))
            request.setHeader(QNetworkRequest::ContentLengthHeader, request_.body.size());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             request_.redirects != HttpRequest::Redirects::none
                                 ? QNetworkRequest::UserVerifiedRedirectPolicy
                                 : QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (request_.body.isEmpty())
            reply_ = manager_.sendCustomRequest(request, request_.method);
        else
            reply_ = manager_.sendCustomRequest(request, request_.method, request_.body);
        // A body that goes to the sink is taken in as it is written out, never whole; a
        // kept one is never buffered past its limit.
        reply_->setReadBufferSize(request_.sink ? HttpRequest::sinkBufferBytes
                                                : std::max<qint64>(request_.maxBodyBytes, 0) + 1);
        if (request_.stopWhen)
            stopWhen(*request_.stopWhen);
        arm(timeouts_.connect);
        armDeadline(timeouts_.deadlineBase.count() + transferMs(request_.body.size()));
        connect(reply_, &QNetworkReply::socketStartedConnecting, this, [this] { arm(timeouts_.connect); });
        connect(reply_, &QNetworkReply::requestSent, this, &Exchange::onActivity);
        connect(reply_, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0)
                onActivity();
        });
        connect(reply_, &QNetworkReply::encrypted, this, &Exchange::onActivity);
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            if (settled_)
                return;
            onActivity();
            noteAnnouncedLength();
        });
        connect(reply_, &QNetworkReply::redirected, this, &Exchange::onRedirected);
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            onActivity();
            collect();
        });
        connect(reply_, &QNetworkReply::finished, this, &Exchange::onFinished);
    }

private:
    void arm(std::chrono::milliseconds timeout) { watchdog_.start(timeout); }

    // Milliseconds that `bytes` take at the slowest rate the deadline allows for.
    qint64 transferMs(qint64 bytes) const
    {
        return timeouts_.slowestBytesPerSecond > 0 ? bytes * 1000 / timeouts_.slowestBytesPerSecond : 0;
    }

    void armDeadline(qint64 ms)
    {
        const int wait = int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
        if (!timeouts_.deadlineTimer) {
            deadline_.start(wait);
            return;
        }
        // A watcher of its own, so that a wait ending after this exchange is gone calls nothing.
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this, &Exchange::onDeadline);
        watcher->setFuture(timeouts_.deadlineTimer->wait(wait));
    }

    // An answer kept in memory that announces more than it may hold ends at once. A
    // download into the sink moves the deadline on by the time its announced length takes
    // to arrive; a kept answer's never does, so a trickle cannot hold the exchange open.
    // A HEAD answer announces a body it never sends, and an encoded one the length of
    // what comes before decoding: neither is held to the limit here.
    void noteAnnouncedLength()
    {
        const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (!announced.isValid())
            return;
        const qint64 length = std::max<qint64>(0, announced.toLongLong());
        const bool intoSink = request_.sink && status() == 200;
        if (!intoSink && length > request_.maxBodyBytes && request_.method != "HEAD"
            && !reply_->hasRawHeader("content-encoding")) {
            qCDebug(lcHttp) << "body announced at" << length << "bytes refused";
            fail(HttpFailure::tooLarge, QStringLiteral("announced body too large"));
            return;
        }
        if (intoSink && request_.maxSinkBytes && length > *request_.maxSinkBytes
            && !reply_->hasRawHeader("content-encoding")) {
            qCDebug(lcHttp) << "download announced at" << length << "bytes refused";
            fail(HttpFailure::tooLarge, QStringLiteral("announced download too large"));
            return;
        }
        if (!extended_ && intoSink)
            extension_ = transferMs(length);
    }

    void stopWhen(const QFuture<void> &stop)
    {
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this,
                [this] { fail(HttpFailure::network, QStringLiteral("stopped")); });
        watcher->setFuture(stop);
    }

    void onDeadline()
    {
        if (settled_)
            return;
        if (!extended_ && extension_ > 0) {
            extended_ = true;
            armDeadline(extension_);
            return;
        }
        qCDebug(lcHttp) << "request passed its deadline";
        fail(HttpFailure::deadline, QStringLiteral("took too long"));
    }

    void onActivity()
    {
        connected_ = true;
        arm(timeouts_.inactivity);
    }

    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void onRedirected(const QUrl &target)
    {
        if (!redirectAllowed(request_.redirects, request_.url, target)) {
            qCDebug(lcHttp) << "redirect refused";
            fail(HttpFailure::redirect, QStringLiteral("redirect refused"));
            return;
        }
        emit reply_->redirectAllowed();
    }

    bool collect()
    {
        if (settled_)
            return false;
        const QByteArray chunk = reply_->readAll();
        received_ += chunk.size();
        if (request_.sink && status() == 200) {
            if (request_.maxSinkBytes && received_ > *request_.maxSinkBytes) {
                qCDebug(lcHttp) << "download ran past" << *request_.maxSinkBytes << "bytes";
                fail(HttpFailure::tooLarge, QStringLiteral("download too large"));
                return false;
            }
            if (request_.sink->write(chunk) != chunk.size()) {
                fail(HttpFailure::sink, QStringLiteral("could not write the body"));
                return false;
            }
        } else {
            if (body_.size() + chunk.size() > request_.maxBodyBytes) {
                fail(HttpFailure::tooLarge, QStringLiteral("body too large"));
                return false;
            }
            body_ += chunk;
        }
        return true;
    }

    void onFinished()
    {
        if (settled_)
            return;
        const QNetworkReply::NetworkError error = reply_->error();
        const QVariant statusValue = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error status still is an answer; a reply cut short is not.
        const bool answered = statusValue.isValid()
                              && (error == QNetworkReply::NoError
                                  || (error >= QNetworkReply::ContentAccessDenied
                                      && error <= QNetworkReply::UnknownServerError
                                      && error != QNetworkReply::ProtocolFailure));
        if (!answered) {
            qCDebug(lcHttp) << "request failed:" << error;
            fail(failureOf(error), reply_->errorString());
            return;
        }
        if (!collect())
            return;
        // A body shorter than announced was cut off, whatever the reply says.
        const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && !reply_->hasRawHeader("content-encoding") && request_.method != "HEAD"
            && received_ != announced.toLongLong()) {
            qCDebug(lcHttp) << "body cut off after" << received_ << "of" << announced.toLongLong() << "bytes";
            fail(HttpFailure::network, QStringLiteral("body cut off"));
            return;
        }
        HttpResponse response;
        response.status = statusValue.toInt();
        response.body = std::move(body_);
        for (const auto &[name, value] : reply_->rawHeaderPairs())
            response.headers.append(qMakePair(name.toLower(), value));
        settle([&] { answer_.answer(std::move(response)); });
    }

    void fail(HttpFailure failure, const QString &detail)
    {
        settle([&] { answer_.fail(std::make_exception_ptr(HttpError(failure, detail))); });
    }

    template <typename Outcome>
    void settle(Outcome outcome)
    {
        if (settled_)
            return;
        settled_ = true;
        watchdog_.stop();
        deadline_.stop();
        if (reply_) {
            reply_->disconnect(this);
            reply_->abort();
        }
        manager_.clearConnectionCache();
        outcome();
        deleteLater();
    }

    HttpRequest request_;
    HttpTimeouts timeouts_;
    OnceAnswer<HttpResponse> answer_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QTimer watchdog_;
    QTimer deadline_;
    qint64 extension_ = 0;
    bool extended_ = false;
    QByteArray body_;
    qint64 received_ = 0;
    bool connected_ = false;
    bool settled_ = false;
};

} // namespace

QCoro::Task<HttpResponse> sendHttp(HttpRequest request, HttpTimeouts timeouts)
{
    auto *exchange = new Exchange(std::move(request), timeouts);
    QFuture<HttpResponse> result = exchange->future();
    exchange->start();
    co_return co_await result;
}

} // namespace peld
