#include "sync/cloud_sender.h"

#include "core/delay.h"
#include "core/errors.h"
#include "records/part_file.h"
#include "sync/device_code_auth.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <optional>

namespace peld {

Q_LOGGING_CATEGORY(lcCloudSend, "peld.cloud.send")

QJsonObject jsonObjectOf(const QByteArray &body, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8(), &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError;
    return document.isObject() ? document.object() : QJsonObject();
}

QCoro::Task<bool> downloadIntoFile(HttpRequest request, HttpTimeouts timeouts, QString driveName, QString remotePath,
                                   QString localPath, bool missingIsFalse)
{
    // Claimed while it is written, so that clearing what a stopped copy left behind
    // never removes it.
    PartFile part(localPath);
    if (!part.open())
        throw CloudError(QStringLiteral("Could not save %1 on this computer.").arg(remotePath));
    request.sink = &part.file();
    HttpResponse response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await sendHttp(std::move(request), timeouts);
    } catch (const HttpError &e) {
        failure = e.failure();
    }
    const bool complete = !failure && response.status == 200 && part.file().flush();
    if (failure) {
        qCDebug(lcCloudSend) << driveName << "download failed:" << int(*failure);
        switch (*failure) {
        case HttpFailure::tls:
            throw CloudError(QStringLiteral("Could not make a secure connection to %1.").arg(driveName));
        case HttpFailure::tooLarge:
            throw CloudError(QStringLiteral("Downloading %1 failed: the file is larger than 64 MiB.").arg(remotePath));
        case HttpFailure::sink:
            throw CloudError(QStringLiteral("Could not save %1 on this computer.").arg(remotePath));
        case HttpFailure::refused:
            throw CloudError(QStringLiteral("Downloading %1 failed: the download address was refused.").arg(remotePath));
        case HttpFailure::network:
        case HttpFailure::timeout:
            break;
        }
        throw CloudError(QStringLiteral("Lost the connection to %1 while downloading. Try again.").arg(driveName));
    }
    if (response.status == 404 && missingIsFalse)
        co_return false;
    if (response.status != 200)
        throw CloudError(QStringLiteral("Downloading %1 failed: HTTP %2").arg(remotePath).arg(response.status));
    // An unfinished ".part" file is removed with `part`.
    if (!complete || !part.commit())
        throw CloudError(QStringLiteral("Could not save %1 on this computer.").arg(remotePath));
    co_return true;
}

CloudSender::CloudSender(CloudSendRules rules, DeviceCodeAuth &auth, Delay &delay, HttpTimeouts timeouts)
    : rules_(std::move(rules)), auth_(auth), delay_(delay), timeouts_(timeouts)
{
}

QString CloudSender::unreachableText() const
{
    return QStringLiteral("Could not reach %1. Check your internet connection.").arg(rules_.driveName);
}

QString CloudSender::insecureText() const
{
    return QStringLiteral("Could not make a secure connection to %1.").arg(rules_.driveName);
}

QString CloudSender::tooSlowText() const { return QStringLiteral("%1 took too long to respond.").arg(rules_.driveName); }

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
        http.followRedirects = request.followRedirects;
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
            switch (*failure) {
            case HttpFailure::tls:
                throw CloudError(insecureText());
            case HttpFailure::timeout:
                if (attempt < networkRetries)
                    continue;
                throw CloudError(tooSlowText());
            case HttpFailure::tooLarge:
                throw CloudError(QStringLiteral("%1 sent an answer larger than 64 MiB.").arg(rules_.driveName));
            case HttpFailure::network:
            case HttpFailure::refused:
            case HttpFailure::sink:
                break;
            }
            if (*failure != HttpFailure::network || attempt >= networkRetries)
                throw CloudError(unreachableText());
            co_await delay_.wait((2 << attempt) * 1000);
            continue;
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
