#include "frame/update/update_checker.h"

#include "build_config.h"
#include "core/task_future.h"
#include "platform/web_address_policy.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace peld {

Q_LOGGING_CATEGORY(lcUpdateCheck, "peld.update")

namespace {

// One fetch of the feed: owns its client, its reply and its watchdog, and answers
// exactly once.
class FeedFetch final : public QObject {
public:
    FeedFetch(const QUrl &uri, UpdateTimeouts timeouts, QObject *parent)
        : QObject(parent), uri_(uri), timeouts_(timeouts)
    {
        watchdog_.setSingleShot(true);
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            qCDebug(lcUpdateCheck) << "update feed timed out";
            finish(UpdateFetch::failed());
        });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            qCDebug(lcUpdateCheck) << "update feed took longer than" << timeouts_.overall.count() << "ms in all";
            finish(UpdateFetch::failed());
        });
    }

    ~FeedFetch() override { settle(UpdateFetch::failed()); }

    QFuture<UpdateFetch> future() { return answer_.future(); }

    void start()
    {
        QNetworkRequest request(uri_);
        request.setRawHeader("accept", "application/json");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        reply_ = manager_.get(request);
        // Qt buffers no more than the feed may hold; what is past it is never read.
        reply_->setReadBufferSize(UpdateChecker::maxFeedBytes + 1);
        deadline_.start(timeouts_.overall);
        arm(timeouts_.wait);
        connect(reply_, &QNetworkReply::socketStartedConnecting, this, [this] { arm(timeouts_.connect); });
        connect(reply_, &QNetworkReply::requestSent, this, [this] { arm(timeouts_.wait); });
        connect(reply_, &QNetworkReply::metaDataChanged, this, &FeedFetch::onMetaData);
        connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > UpdateChecker::maxFeedBytes)
                refuseOversized();
        });
        connect(reply_, &QNetworkReply::redirected, this, &FeedFetch::onRedirected);
        connect(reply_, &QNetworkReply::readyRead, this, &FeedFetch::onReadyRead);
        connect(reply_, &QNetworkReply::finished, this, &FeedFetch::onFinished);
    }

    void cancel() { finish(UpdateFetch::failed()); }

private:
    void arm(std::chrono::milliseconds timeout) { watchdog_.start(timeout); }

    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void onRedirected(const QUrl &target)
    {
        const bool downgrade = uri_.scheme() == QLatin1String("https")
                               && target.scheme() != QLatin1String("https");
        if (downgrade || !isSafeWebAddress(target, PlainHttp::ThisMachineOnly)) {
            qCDebug(lcUpdateCheck) << "update feed redirect refused";
            finish(UpdateFetch::failed());
            return;
        }
        emit reply_->redirectAllowed();
    }

    void refuseOversized()
    {
        qCDebug(lcUpdateCheck) << "update feed larger than" << UpdateChecker::maxFeedBytes << "bytes";
        finish(UpdateFetch::failed());
    }

    // The answer's head: an error answer ends the fetch before its body is read, and so
    // does a body announced as too large.
    void onMetaData()
    {
        arm(timeouts_.wait);
        const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid())
            return;
        const int answered = code.toInt();
        if (answered >= 300 && answered < 400)
            return; // a redirect, checked when it is followed
        if (answered != 200) {
            qCDebug(lcUpdateCheck) << "update feed answered status" << answered;
            finish(UpdateFetch::failed());
            return;
        }
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > UpdateChecker::maxFeedBytes)
            refuseOversized();
    }

    // Collects the body as it arrives so an oversized one is refused without being read.
    bool collect()
    {
        const QByteArray chunk = reply_->read(UpdateChecker::maxFeedBytes + 1 - body_.size());
        if (status() != 200)
            return true; // the status fails the fetch at the end
        body_ += chunk;
        if (body_.size() > UpdateChecker::maxFeedBytes || reply_->bytesAvailable() > 0) {
            refuseOversized();
            return false;
        }
        return true;
    }

    void onReadyRead()
    {
        arm(timeouts_.wait);
        collect();
    }

    void onFinished()
    {
        if (reply_->error() != QNetworkReply::NoError) {
            qCDebug(lcUpdateCheck) << "update feed failed:" << reply_->errorString();
            finish(UpdateFetch::failed());
            return;
        }
        if (!collect())
            return;
        if (status() != 200) {
            qCDebug(lcUpdateCheck) << "update feed answered status" << status();
            finish(UpdateFetch::failed());
            return;
        }
        finish(UpdateFetch::succeeded(QString::fromUtf8(body_)));
    }

    // Answers, drops the connection and schedules this fetch's removal.
    void finish(UpdateFetch result)
    {
        if (settle(std::move(result)))
            deleteLater();
    }

    bool settle(UpdateFetch result)
    {
        if (settled_)
            return false;
        settled_ = true;
        watchdog_.stop();
        deadline_.stop();
        if (reply_) {
            reply_->disconnect(this);
            reply_->abort();
        }
        manager_.clearConnectionCache();
        answer_.answer(std::move(result));
        return true;
    }

    QUrl uri_;
    UpdateTimeouts timeouts_;
    OnceAnswer<UpdateFetch> answer_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QTimer watchdog_;
    QTimer deadline_;
    QByteArray body_;
    bool settled_ = false;
};

} // namespace

UpdateChecker::UpdateChecker(QUrl feedUri, UpdateTimeouts timeouts, QObject *parent)
    : QObject(parent), feedUri_(std::move(feedUri)), timeouts_(timeouts)
{
}

UpdateChecker::~UpdateChecker() { cancel(); }

QUrl UpdateChecker::defaultFeedUri()
{
    return QUrl(QString::fromUtf8(build::updateFeedUri), QUrl::StrictMode);
}

QFuture<UpdateFetch> UpdateChecker::fetch()
{
    if (!isSafeWebAddress(feedUri_, PlainHttp::ThisMachineOnly)) {
        qCDebug(lcUpdateCheck) << "update feed address refused";
        return QtFuture::makeReadyFuture(UpdateFetch::failed());
    }
    auto *fetch = new FeedFetch(feedUri_, timeouts_, this);
    QFuture<UpdateFetch> future = fetch->future();
    fetch->start();
    return future;
}

void UpdateChecker::cancel()
{
    const QObjectList running = children();
    for (QObject *child : running) {
        if (auto *fetch = dynamic_cast<FeedFetch *>(child))
            fetch->cancel();
    }
}

} // namespace peld
