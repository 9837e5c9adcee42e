#pragma once

#include "platform/http_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace peld {

class Delay;
class DeviceCodeAuth;

// One request of a cloud file store.
struct CloudRequest {
    QByteArray method = "GET";
    QUrl url;
    bool auth = true; // sends "Authorization: Bearer <access token>"
    QByteArray body;
    QByteArray contentType;
    HttpHeaders headers;
    bool followRedirects = false; // to the same host only
    // A request that must not be sent twice (a create) asks this before it is sent again
    // after its answer was lost: an answer it gives (the thing found already made) is
    // taken for the request's.
    std::function<QCoro::Task<std::optional<HttpResponse>>()> beforeRepeat;
};

// How one drive's sending differs from the other's.
struct CloudSendRules {
    QString driveName; // "OneDrive", "Google Drive"
    // Whether an answer is waited on and repeated.
    std::function<bool(const HttpResponse &)> retryable;
    // "Content-Length: 0" also on requests without a body (GET, DELETE); an upload
    // (POST, PUT, PATCH) always says its length, 0 included.
    bool alwaysSendLength = false;
};

// The one sending routine of the file stores: the access token, one renewal after a 401,
// waits on rate limits and overload, retries after network failures and time-outs.
class CloudSender {
public:
    CloudSender(CloudSendRules rules, DeviceCodeAuth &auth, Delay &delay, HttpTimeouts timeouts);

    QCoro::Task<HttpResponse> send(CloudRequest request);

    // The wait before repeating an answer on try `attempt` (from 0): the "retry-after"
    // header's whole seconds, else 2 shifted left by attempt; 1 to 60 seconds.
    static int retryWaitSeconds(const HttpResponse &response, int attempt);

    // "<action> failed: " and the provider's error message with the status, or "HTTP <status>".
    static QString errorText(const HttpResponse &response, const QString &action);

    DeviceCodeAuth &auth() { return auth_; }
    Delay &delay() { return delay_; }
    const HttpTimeouts &timeouts() const { return timeouts_; }
    const QString &driveName() const { return rules_.driveName; }

    static constexpr int statusRetries = 4;
    static constexpr int networkRetries = 3;

private:
    CloudSendRules rules_;
    DeviceCodeAuth &auth_;
    Delay &delay_;
    HttpTimeouts timeouts_;
};

// The owner's sentence for an exchange with `peer` ("OneDrive", "Microsoft") that ended
// without an answer.
QString httpFailureText(HttpFailure failure, const QString &peer);

// Streams the body of `request` into "<localPath>.part", whatever its size, makes sure it
// is on the disk and renames that to `localPath`. False for a 404 when `missingIsFalse`;
// any other status but 200 raises "Downloading <remotePath> failed: HTTP <status>". A
// body of another length than `listedSize` (the size the drive lists for the file, when
// known) is taken for a lost connection: a reply cut short can end as if it were whole.
// A body that announces more than `listedSize`, or runs past it, is stopped before those
// bytes are written and named in the error; without a listed size the body may take no
// more than the disk's room for downloads. A failure leaves no ".part" file behind.
QCoro::Task<bool> downloadIntoFile(HttpRequest request, HttpTimeouts timeouts, QString driveName, QString remotePath,
                                   QString localPath, bool missingIsFalse, std::optional<qint64> listedSize);

// Free space a run leaves on the disk when it downloads, for the records file, its journal
// and the safety copy of the merge that follows.
inline constexpr qint64 downloadSpareBytes = 64LL * 1024 * 1024;

// Bytes that may still be written into `folder` (its disk's free space less
// `downloadSpareBytes`, never below 0); nothing when the disk cannot say.
std::optional<qint64> roomForDownloads(const QString &folder);

// "The disk that holds <folder> is full: free at least <amount> on it, then run the sync
// again." for `missing` bytes more than the disk has room for ("some space" when 0).
QString noRoomForDownloadsText(const QString &folder, qint64 missing);

// A file's size as a drive lists it: a JSON whole number (OneDrive) or a string of digits
// (Google Drive); nothing for anything else.
std::optional<qint64> listedFileSize(const QJsonValue &value);

// The body as UTF-8 with malformed sequences replaced, parsed: the object, or an empty
// object for any other JSON value; `ok` false when it is not JSON at all.
QJsonObject jsonObjectOf(const QByteArray &body, bool *ok = nullptr);

} // namespace peld
