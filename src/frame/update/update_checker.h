#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace peld {

// The outcome of fetching the update feed: the body text when `ok`.
struct UpdateFetch {
    bool ok = false;
    QString body;

    static UpdateFetch failed() { return {}; }
    static UpdateFetch succeeded(QString body) { return {true, std::move(body)}; }
    bool operator==(const UpdateFetch &) const = default;
};

// How long a feed fetch may wait: for the connection, for each of opening the request,
// the response and every chunk of the body, and for the whole fetch (so a peer trickling
// a byte now and then cannot keep it alive).
struct UpdateTimeouts {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds wait{8000};
    std::chrono::milliseconds overall{30000};
};

// Fetches the update feed. Never fails: a refused address, a network failure, a
// time-out, a status other than 200 and a body over `maxFeedBytes` all give `ok` false;
// an error answer or an oversized body is dropped as soon as it is known, never read whole.
// Each fetch uses a client of its own that is closed as soon as the fetch ends.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxFeedBytes = 16384;

    explicit UpdateChecker(QUrl feedUri = defaultFeedUri(), UpdateTimeouts timeouts = {},
                           QObject *parent = nullptr);
    ~UpdateChecker() override;

    // The feed address of this build.
    static QUrl defaultFeedUri();

    QUrl feedUri() const { return feedUri_; }

    QFuture<UpdateFetch> fetch();

    // Ends every fetch still running with `ok` false.
    void cancel();

private:
    QUrl feedUri_;
    UpdateTimeouts timeouts_;
};

} // namespace peld
