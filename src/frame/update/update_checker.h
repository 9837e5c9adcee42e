#pragma once

#include "core/task_future.h"
#include "platform/http_client.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

namespace peld {

// The outcome of fetching the update feed: the body text when `ok`.
struct UpdateFetch {
    bool ok = false;
    QString body;

    static UpdateFetch failed() { return {}; }
    static UpdateFetch succeeded(QString body) { return {true, std::move(body)}; }
    bool operator==(const UpdateFetch &) const = default;
};

// Fetches the update feed. Never fails: a refused address, a network failure, a
// time-out, a status other than 200 and a body over `maxFeedBytes` all give `ok` false;
// an oversized body is dropped as soon as it is known, never read whole. Redirects are
// followed to any address we may fetch from, never from https to http. Each fetch is one
// HTTP exchange of its own, closed as soon as the fetch ends.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxFeedBytes = 16384;

    explicit UpdateChecker(QUrl feedUri = defaultFeedUri(), HttpTimeouts timeouts = feedTimeouts(),
                           QObject *parent = nullptr);
    ~UpdateChecker() override;

    // The feed address of this build.
    static QUrl defaultFeedUri();
    // 5 s to connect, 8 s of silence at most, 30 s in all.
    static HttpTimeouts feedTimeouts();


    QFuture<UpdateFetch> fetch();

    // Ends every fetch still running with `ok` false.
    void cancel();

private:
    QUrl feedUri_;
    HttpTimeouts timeouts_;
    // Answered to stop the fetches running; a fresh one for the fetches after.
    OnceAnswer<void> stop_;
};

} // namespace peld
