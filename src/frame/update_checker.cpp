/*
 * Fetches the update feed and hands its body back through a future. UpdateChecker::fetch gives an
 * already failed future for an address that is not fetchable; otherwise it makes a FeedFetch child
 * that sends the GET request. While the fetch runs, one watchdog timer is restarted at each
 * network stage, each redirect is checked, and the body is collected up to maxFeedBytes. Every
 * outcome goes through settle, which stops the watchdog, detaches and aborts the reply and
 * publishes one result. If nothing settled a fetch before it is destroyed, its destructor settles
 * it as failed, and cancel fails every fetch still running.
 */
#include "frame/update_checker.h"

#include "build_config.h"
#include "platform/web_fetch_policy.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

namespace peld {

Q_LOGGING_CATEGORY(lcUpdateCheck, "peld.update")

namespace {

// One fetch of the feed: owns its client, its reply and its watchdog, and settles the
// promise exactly once.
class FeedFetch final : public QObject {
public:
    FeedFetch(const QUrl &uri, UpdateTimeouts timeouts, QObject *parent)
        : QObject(parent), uri_(uri), timeouts_(timeouts)
    {
        promise_.start();
        watchdog_.setSingleShot(true);
        // arm restarts this single-shot timer at every stage, so it limits the silence between
        // network events, not the whole fetch.
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            qCDebug(lcUpdateCheck) << "update feed timed out";
            finish(UpdateFetch::failed());
        });
    }

    // A fetch destroyed unsettled, for example with its checker, still gives the future a failed
    // result; an earlier settle makes this call do nothing.
    ~FeedFetch() override { settle(UpdateFetch::failed()); }

    QFuture<UpdateFetch> future() { return promise_.future(); }

    void start()
    {
        QNetworkRequest request(uri_);
        request.setRawHeader("accept", "application/json");
        // Qt follows a redirect only after redirectAllowed is emitted, which onRedirected decides.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        reply_ = manager_.get(request);
        arm(timeouts_.wait);
        connect(reply_, &QNetworkReply::socketStartedConnecting, this, [this] { arm(timeouts_.connect); });
        connect(reply_, &QNetworkReply::requestSent, this, [this] { arm(timeouts_.wait); });
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { arm(timeouts_.wait); });
        connect(reply_, &QNetworkReply::redirected, this, &FeedFetch::onRedirected);
        connect(reply_, &QNetworkReply::readyRead, this, &FeedFetch::onReadyRead);
        connect(reply_, &QNetworkReply::finished, this, &FeedFetch::onFinished);
    }

    void cancel() { finish(UpdateFetch::failed()); }

private:
    void arm(std::chrono::milliseconds timeout) { watchdog_.start(timeout); }

    // Gives 0 when the reply carries no HTTP status yet, which is never 200.
    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void onRedirected(const QUrl &target)
    {
        // An https feed sent to an http target is refused; an http feed sent to another http
        // target passes if the target is fetchable.
        const bool downgrade = uri_.scheme() == QLatin1String("https")
                               && target.scheme() != QLatin1String("https");
        if (downgrade || !isFetchableAddress(target)) {
            qCDebug(lcUpdateCheck) << "update feed redirect refused";
            finish(UpdateFetch::failed());
            return;
        }
        emit reply_->redirectAllowed();
    }

    // Collects the body as it arrives so an oversized one is refused without being read.
    bool collect()
    {
        const QByteArray chunk = reply_->readAll();
        // A non-200 body is read and dropped, so it never grows body_.
        if (status() != 200)
            return true; // thrown away; the status fails the fetch at the end
        body_ += chunk;
        if (body_.size() > UpdateChecker::maxFeedBytes) {
            qCDebug(lcUpdateCheck) << "update feed larger than" << UpdateChecker::maxFeedBytes << "bytes";
            finish(UpdateFetch::failed());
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
        // Reads what is still buffered; false means the size limit already ended the fetch.
        if (!collect())
            return;
        if (status() != 200) {
            qCDebug(lcUpdateCheck) << "update feed answered status" << status();
            finish(UpdateFetch::failed());
            return;
        }
        finish(UpdateFetch::succeeded(QString::fromUtf8(body_)));
    }

    // Settles the promise, drops the connection and schedules this fetch's removal.
    void finish(UpdateFetch result)
    {
        // Only the first settle schedules the deletion, so a late timeout or redirect cannot
        // delete twice.
        if (settle(std::move(result)))
            deleteLater();
    }

    bool settle(UpdateFetch result)
    {
        if (settled_)
            return false;
        settled_ = true;
        watchdog_.stop();
        if (reply_) {
            // Disconnected before the abort, so the signals that abort may raise never reach this
            // fetch's slots.
            reply_->disconnect(this);
            reply_->abort();
        }
        manager_.clearConnectionCache();
        // The future's only result, added before finish.
        promise_.addResult(std::move(result));
        promise_.finish();
        return true;
    }

    QUrl uri_;
    UpdateTimeouts timeouts_;
    QPromise<UpdateFetch> promise_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QTimer watchdog_;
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
    // A refused address never reaches the network.
    if (!isFetchableAddress(feedUri_)) {
        qCDebug(lcUpdateCheck) << "update feed address refused";
        return QtFuture::makeReadyFuture(UpdateFetch::failed());
    }
    // Parented to the checker, so cancel finds it among the children and it goes with the checker.
    auto *fetch = new FeedFetch(feedUri_, timeouts_, this);
    QFuture<UpdateFetch> future = fetch->future();
    fetch->start();
    return future;
}

void UpdateChecker::cancel()
{
    // Iterates a copy of the child list.
    const QObjectList running = children();
    for (QObject *child : running) {
        if (auto *fetch = dynamic_cast<FeedFetch *>(child))
            fetch->cancel();
    }
}

} // namespace peld
