#include "sync/cloud_sender.h"

#include "core/delay.h"
#include "core/errors.h"
#include "records/part_file.h"
#include "sync/device_code_auth.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace peld {

Q_LOGGING_CATEGORY(lcCloudSend, "peld.cloud.send")

namespace {

QString lostDownloadText(const QString &driveName)
{
    return QStringLiteral("Lost the connection to %1 while downloading. Try again.").arg(driveName);
}

// "324 bytes", "1.5 MB".
QString amountText(qint64 bytes)
{
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = 1024 * kilobyte;
    if (bytes < kilobyte)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < megabyte)
        return QStringLiteral("%1 KB").arg((bytes + kilobyte - 1) / kilobyte);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / double(megabyte), 'f', 1));
}

} // namespace

QJsonObject jsonObjectOf(const QByteArray &body, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8(), &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError;
    return document.isObject() ? document.object() : QJsonObject();
}

QString httpFailureText(HttpFailure failure, const QString &peer)
{
    switch (failure) {
    case HttpFailure::network:
        return QStringLiteral("Could not reach %1. Check your internet connection.").arg(peer);
    case HttpFailure::tls:
        return QStringLiteral("Could not make a secure connection to %1.").arg(peer);
    case HttpFailure::timeout:
    case HttpFailure::deadline:
        return QStringLiteral("%1 took too long to respond.").arg(peer);
    case HttpFailure::tooLarge:
        return QStringLiteral("%1 sent an answer that is too large.").arg(peer);
    case HttpFailure::refused:
        return QStringLiteral("PELD did not contact %1 over an address that is not secure.").arg(peer);
    case HttpFailure::redirect:
        return QStringLiteral("%1 redirected the request to another address, which PELD does not follow.").arg(peer);
    case HttpFailure::sink:
        break;
    }
    return QStringLiteral("Could not save what %1 sent on this computer.").arg(peer);
}

std::optional<qint64> roomForDownloads(const QString &folder)
{
    // The folder may not exist yet: its nearest existing parent is on the same disk.
    QString existing = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QStorageInfo disk(existing);
    if (!disk.isValid() || disk.bytesAvailable() < 0)
        return std::nullopt;
    return std::max<qint64>(0, disk.bytesAvailable() - downloadSpareBytes);
}

QString noRoomForDownloadsText(const QString &folder, qint64 missing)
{
    const QString amount =
        missing > 0 ? QStringLiteral("at least ") + amountText(missing) : QStringLiteral("some space");
    return QStringLiteral("The disk that holds %1 is full: free %2 on it, then run the sync again.")
        .arg(QDir::toNativeSeparators(folder), amount);
}

std::optional<qint64> listedFileSize(const QJsonValue &value)
{
    // Below 2^53, where a JSON number still holds every whole value exactly.
    constexpr qint64 largest = qint64(1) << 53;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= 0 && number < double(largest) && number == std::floor(number))
            return qint64(number);
        return std::nullopt;
    }
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,15}")));
    if (value.isString() && digits.match(value.toString()).hasMatch())
        return value.toString().toLongLong();
    return std::nullopt;
}

QCoro::Task<bool> downloadIntoFile(HttpRequest request, HttpTimeouts timeouts, QString driveName, QString remotePath,
                                   QString localPath, bool missingIsFalse, std::optional<qint64> listedSize)
{
    // Claimed while it is written, so that clearing what a stopped copy left behind
    // never removes it.
    PartFile part(localPath);
    if (!part.open())
        throw CloudError(QStringLiteral("Could not save %1 on this computer: %2.").arg(remotePath, part.errorString()));
    request.sink = &part.file();
    const QString folder = QFileInfo(localPath).absolutePath();
    const std::optional<qint64> room = listedSize ? std::nullopt : roomForDownloads(folder);
    request.maxSinkBytes = listedSize ? listedSize : room;
    HttpResponse response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await sendHttp(std::move(request), timeouts);
    } catch (const HttpError &e) {
        failure = e.failure();
    }
    if (failure) {
        qCDebug(lcCloudSend) << driveName << "download failed:" << int(*failure);
        if (*failure == HttpFailure::tooLarge && listedSize)
            throw CloudError(QStringLiteral("Downloading %1 stopped: %2 sent more than the %3 it lists for that file, "
                                            "so none of it was kept.")
                                 .arg(remotePath, driveName, amountText(*listedSize)));
        if (*failure == HttpFailure::tooLarge && room)
            throw CloudError(noRoomForDownloadsText(folder, 0));
        switch (*failure) {
        case HttpFailure::tls:
        case HttpFailure::deadline:
        case HttpFailure::tooLarge:
        case HttpFailure::redirect:
            throw CloudError(httpFailureText(*failure, driveName));
        case HttpFailure::sink:
            throw CloudError(QStringLiteral("Could not save %1 on this computer.").arg(remotePath));
        case HttpFailure::refused:
            throw CloudError(QStringLiteral("Downloading %1 failed: the download address was refused.").arg(remotePath));
        case HttpFailure::network:
        case HttpFailure::timeout:
            break;
        }
        throw CloudError(lostDownloadText(driveName));
    }
    if (response.status == 404 && missingIsFalse)
        co_return false;
    if (response.status != 200)
        throw CloudError(QStringLiteral("Downloading %1 failed: HTTP %2").arg(remotePath).arg(response.status));
    // What was written, with what is still buffered: a full disk is told at the commit.
    const qint64 received = part.file().pos();
    if (listedSize && received != *listedSize) {
        qCDebug(lcCloudSend) << driveName << "download of" << received << "bytes where" << *listedSize << "are listed";
        throw CloudError(lostDownloadText(driveName));
    }
    // On the disk under its final name only when whole; an unfinished ".part" file is
    // removed with `part`.
    if (!part.commit())
        throw CloudError(QStringLiteral("Could not save %1 on this computer: %2.").arg(remotePath, part.errorString()));
    co_return true;
}

CloudSender::CloudSender(CloudSendRules rules, DeviceCodeAuth &auth, Delay &delay, HttpTimeouts timeouts)
    : rules_(std::move(rules)), auth_(auth), delay_(delay), timeouts_(timeouts)
{
}

int CloudSender::retryWaitSeconds(const HttpResponse &response, int attempt)
{
    bool whole = false;
    const qint64 given = response.header("retry-after").trimmed().toLongLong(&whole);
    const qint64 seconds = whole ? given : (qint64(2) << attempt);
    return int(std::clamp<qint64>(seconds, 1, 60));
}

QString CloudSender::errorText(const HttpResponse &response, const QString &action)
{
    QString text = QStringLiteral("HTTP %1").arg(response.status);
    const QJsonValue error = jsonObjectOf(response.body).value(QStringLiteral("error"));
    if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        text = error.toObject().value(QStringLiteral("message")).toString() + QStringLiteral(" (%1)").arg(response.status);
    return action + QStringLiteral(" failed: ") + text;
}

QCoro::Task<HttpResponse> CloudSender::send(CloudRequest request)
{
    bool refreshed = false;
    bool renew = false;
    for (int attempt = 0;; ++attempt) {
        HttpRequest http;
        http.method = request.method;
        http.url = request.url;
        http.headers = request.headers;
        http.body = request.body;
        http.alwaysSendLength = rules_.alwaysSendLength;
        http.redirects = request.followRedirects ? HttpRequest::Redirects::sameHost : HttpRequest::Redirects::none;
        if (!request.contentType.isEmpty())
            http.headers.append({"Content-Type", request.contentType});
        if (request.auth) {
            const QString token = co_await auth_.accessToken(std::exchange(renew, false));
            http.headers.append({"Authorization", "Bearer " + token.toUtf8()});
        }
        HttpResponse response;
        std::optional<HttpFailure> failure;
        try {
            response = co_await sendHttp(std::move(http), timeouts_);
        } catch (const HttpError &e) {
            failure = e.failure();
        }
        if (failure) {
            qCDebug(lcCloudSend) << rules_.driveName << request.method << "try" << attempt << "failed:" << int(*failure);
            bool repeat = false;
            switch (*failure) {
            case HttpFailure::timeout:
                // A silence may pass; a request that went on past its deadline is not
                // tried again, so that a trickling peer holds the run only once.
                repeat = attempt < networkRetries;
                break;
            case HttpFailure::network:
                if (attempt < networkRetries) {
                    co_await delay_.wait((2 << attempt) * 1000);
                    repeat = true;
                }
                break;
            case HttpFailure::tls:
            case HttpFailure::deadline:
            case HttpFailure::tooLarge:
            case HttpFailure::refused:
            case HttpFailure::redirect:
            case HttpFailure::sink:
                break;
            }
            if (repeat && request.beforeRepeat) {
                if (std::optional<HttpResponse> found = co_await request.beforeRepeat())
                    co_return std::move(*found);
            }
            if (repeat)
                continue;
            throw CloudError(httpFailureText(*failure, rules_.driveName));
        }
        if (response.status == 401 && request.auth && !refreshed) {
            refreshed = true;
            renew = true;
            qCDebug(lcCloudSend) << rules_.driveName << "answered 401; renewing the access token";
            continue;
        }
        if (rules_.retryable(response) && attempt < statusRetries) {
            const int seconds = retryWaitSeconds(response, attempt);
            qCDebug(lcCloudSend) << rules_.driveName << "answered" << response.status << "- waiting" << seconds << "s";
            co_await delay_.wait(seconds * 1000);
            continue;
        }
        co_return response;
    }
}

} // namespace peld
