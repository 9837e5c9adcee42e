#include "sync/device_code_auth.h"

#include "core/clock.h"
#include "core/delay.h"
#include "platform/secret_store.h"
#include "platform/web_address_policy.h"
#include "sync/cloud_errors.h"
#include "sync/cloud_sender.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cmath>

namespace peld {

Q_LOGGING_CATEGORY(lcCloudAuth, "peld.cloud.auth")

namespace {

const QString deviceGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");

QByteArray formBody(const QStringList &order, const QHash<QString, QString> &values)
{
    QByteArray body;
    for (const QString &field : order) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field) + '=' + QUrl::toPercentEncoding(values.value(field));
    }
    return body;
}

// The last two labels of a host: "microsoft.com" for "www.microsoft.com".
QString domainOf(const QString &host)
{
    const QStringList labels = host.toLower().split(QLatin1Char('.'));
    return labels.size() <= 2 ? host.toLower() : labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}

QString textOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// Whole seconds of a JSON number (a fraction truncated), or `fallback` when it is absent.
qint64 secondsOf(const QJsonObject &object, const QString &key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return fallback;
    return qint64(std::trunc(value.toDouble()));
}

} // namespace

DeviceCodeAuth::DeviceCodeAuth(CloudProvider provider, SecretStore &secrets, const Clock &clock, Delay &delay,
                               HttpTimeouts timeouts)
    : provider_(std::move(provider)), secrets_(secrets), clock_(clock), delay_(delay), timeouts_(timeouts),
      expiresAt_(QDateTime::fromSecsSinceEpoch(0, Qt::UTC))
{
}

QCoro::Task<QJsonObject> DeviceCodeAuth::postForm(QUrl url, QStringList fieldOrder, QHash<QString, QString> values)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                       {"Accept", "application/json"}};
    request.body = formBody(fieldOrder, values);
    request.maxBodyBytes = maxAnswerBytes;
    HttpResponse response;
    try {
        response = co_await sendHttp(std::move(request), timeouts_);
    } catch (const HttpError &e) {
        const QString text = httpFailureText(e.failure(), provider_.companyName);
        switch (e.failure()) {
        // The network may come back: polling rides these out for a while.
        case HttpFailure::network:
        case HttpFailure::tls:
        case HttpFailure::timeout:
        case HttpFailure::deadline:
            throw CloudNetworkError(text);
        case HttpFailure::tooLarge:
        case HttpFailure::refused:
        case HttpFailure::redirect:
        case HttpFailure::sink:
            break;
        }
        qCDebug(lcCloudAuth) << provider_.driveName << "sign-in request failed:" << int(e.failure());
        throw CloudAuthError(text, false);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(response.body);
    if (decoder.hasError())
        throw CloudAuthError(QStringLiteral("%1 sent an answer that is not valid text.").arg(provider_.companyName), false);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isObject())
        co_return document.object();
    co_return QJsonObject{{QStringLiteral("error"), QStringLiteral("bad_response")},
                          {QStringLiteral("error_description"), QStringLiteral("HTTP %1").arg(response.status)}};
}

QString DeviceCodeAuth::describe(const QJsonObject &response, const QString &fallback) const
{
    const QString description = textOf(response, QStringLiteral("error_description"));
    if (!description.isEmpty()) {
        qsizetype end = description.indexOf(QLatin1Char('\n'));
        if (provider_.describeStopsAtCr) {
            const qsizetype crlf = description.indexOf(QLatin1String("\r\n"));
            if (crlf >= 0 && (end < 0 || crlf < end))
                end = crlf;
        }
        return end < 0 ? description : description.left(end);
    }
    if (response.value(QStringLiteral("error")).isString())
        return fallback + QStringLiteral(" (") + textOf(response, QStringLiteral("error")) + QLatin1Char(')');
    return fallback;
}

QCoro::Task<void> DeviceCodeAuth::store(QJsonObject response)
{
    // Refused whole: a token this long would only fail in every request, or fill the
    // secret store.
    for (const QString &key : {QStringLiteral("access_token"), QStringLiteral("refresh_token")}) {
        if (textOf(response, key).size() > maxTokenChars) {
            qCDebug(lcCloudAuth) << provider_.driveName << "sent a" << key << "of" << textOf(response, key).size()
                                 << "characters";
            throw CloudAuthError(QStringLiteral("%1 sent a sign-in too large for PELD to keep, so it was not kept. "
                                                "Try signing in again.")
                                     .arg(provider_.driveName),
                                 false);
        }
    }
    accessToken_ = textOf(response, QStringLiteral("access_token"));
    expiresAt_ = clock_.nowUtc().addSecs(secondsOf(response, QStringLiteral("expires_in"), 3600));
    const QString refresh = textOf(response, QStringLiteral("refresh_token"));
    if (!refresh.isEmpty())
        co_await secrets_.write(provider_.refreshTokenKey, refresh);
}

QCoro::Task<std::optional<QString>> DeviceCodeAuth::safeRead(QString key)
{
    try {
        co_return co_await secrets_.read(key);
    } catch (const std::exception &) {
        qCDebug(lcCloudAuth) << "secret store read failed for" << key;
        co_return std::nullopt;
    }
}

QCoro::Task<bool> DeviceCodeAuth::isSignedIn()
{
    const std::optional<QString> token = co_await safeRead(provider_.refreshTokenKey);
    co_return token && !token->isEmpty();
}

QCoro::Task<std::optional<QString>> DeviceCodeAuth::accountName()
{
    co_return co_await safeRead(provider_.accountKey);
}

QCoro::Task<void> DeviceCodeAuth::signOut()
{
    accessToken_.clear();
    expiresAt_ = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    try {
        co_await secrets_.remove(provider_.refreshTokenKey);
        co_await secrets_.remove(provider_.accountKey);
    } catch (const std::exception &) {
        qCDebug(lcCloudAuth) << "sign-out could not clear the secret store of" << provider_.driveName;
    }
}

QCoro::Task<QString> DeviceCodeAuth::accessToken(bool force)
{
    if (!force && !accessToken_.isEmpty() && clock_.nowUtc() < expiresAt_.addSecs(-renewalMarginSeconds))
        co_return QString(accessToken_); // a copy: the task takes what it returns
    const std::optional<QString> refresh = co_await safeRead(provider_.refreshTokenKey);
    if (!refresh || refresh->isEmpty())
        throw CloudAuthError(QStringLiteral("Not signed in to %1.").arg(provider_.driveName), true);
    const QJsonObject response = co_await postForm(
        provider_.tokenUrl, provider_.refreshFields,
        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
         {QStringLiteral("client_id"), provider_.clientId},
         {QStringLiteral("client_secret"), provider_.clientSecret},
         {QStringLiteral("refresh_token"), *refresh},
         {QStringLiteral("scope"), provider_.scope}});
    if (response.contains(QStringLiteral("access_token"))) {
        co_await store(response);
        co_return QString(accessToken_); // a copy: the task takes what it returns
    }
    const QString error = textOf(response, QStringLiteral("error"));
    qCDebug(lcCloudAuth) << provider_.driveName << "refresh refused:" << error;
    if (provider_.signInAgainCodes.contains(error)) {
        co_await signOut();
        throw CloudAuthError(
            QStringLiteral("Your %1 sign-in has expired. Please sign in again.").arg(provider_.driveName), true);
    }
    throw CloudAuthError(describe(response, QStringLiteral("Could not refresh the sign-in.")), false);
}

QString DeviceCodeAuth::verificationUriFrom(const QJsonObject &response) const
{
    const QString fallback = provider_.defaultVerificationPage.toString();
    const QUrl given(textOf(response, provider_.verificationField), QUrl::StrictMode);
    if (!isSafeWebAddress(given, PlainHttp::Never))
        return fallback;
    const QString domain = domainOf(provider_.defaultVerificationPage.host());
    const QString host = given.host().toLower();
    if (host != domain && !host.endsWith(QLatin1Char('.') + domain))
        return fallback;
    return given.toString();
}

std::optional<QString> DeviceCodeAuth::cannotSignIn() const
{
    // The client id, and the secret where the provider asks for one, are build settings;
    // without them the provider could only refuse.
    if (provider_.clientId.isEmpty())
        return builtWithoutClientIdText(provider_.driveName);
    if (provider_.clientSecret.isEmpty() && provider_.pollFields.contains(QStringLiteral("client_secret")))
        return builtWithoutClientIdText(provider_.driveName, QStringLiteral("client secret"));
    return std::nullopt;
}

QCoro::Task<DeviceCode> DeviceCodeAuth::beginSignIn()
{
    if (const std::optional<QString> why = cannotSignIn())
        throw CloudAuthError(*why, false);
    const QJsonObject response = co_await postForm(
        provider_.deviceAuthorizationUrl, provider_.deviceAuthorizationFields,
        {{QStringLiteral("client_id"), provider_.clientId}, {QStringLiteral("scope"), provider_.scope}});
    if (!response.contains(QStringLiteral("device_code")) || !response.contains(QStringLiteral("user_code"))) {
        qCDebug(lcCloudAuth) << provider_.driveName << "device authorization refused:"
                             << textOf(response, QStringLiteral("error"));
        throw CloudAuthError(describe(response, QStringLiteral("Could not start sign-in.")), false);
    }
    DeviceCode code;
    code.deviceCode = textOf(response, QStringLiteral("device_code"));
    code.userCode = textOf(response, QStringLiteral("user_code"));
    code.verificationUri = verificationUriFrom(response);
    code.expiresAt = clock_.nowUtc().addSecs(
        secondsOf(response, QStringLiteral("expires_in"), provider_.defaultCodeLifetimeSeconds));
    code.interval = int(secondsOf(response, QStringLiteral("interval"), 5));
    co_return code;
}

QCoro::Task<void> DeviceCodeAuth::completeSignIn(DeviceCode code, CancelTest cancelled)
{
    const QString expired = QStringLiteral("The code expired. Start the sign-in again.");
    int wait = code.interval > 0 ? code.interval : 5;
    std::optional<QDateTime> firstFailure;
    for (;;) {
        if (clock_.nowUtc() >= code.expiresAt)
            throw CloudAuthError(expired, false);
        co_await delay_.wait(wait * 1000);
        if (cancelled && cancelled())
            throw CloudAuthError(QStringLiteral("Sign-in cancelled."), false);
        QJsonObject response;
        try {
            response = co_await postForm(provider_.tokenUrl, provider_.pollFields,
                                         {{QStringLiteral("grant_type"), deviceGrant},
                                          {QStringLiteral("client_id"), provider_.clientId},
                                          {QStringLiteral("client_secret"), provider_.clientSecret},
                                          {QStringLiteral("device_code"), code.deviceCode}});
        } catch (const CloudNetworkError &) {
            if (!firstFailure)
                firstFailure = clock_.nowUtc();
            if (firstFailure->secsTo(clock_.nowUtc()) <= networkGraceSeconds) {
                qCDebug(lcCloudAuth) << provider_.driveName << "sign-in poll could not reach the provider";
                continue;
            }
            throw;
        }
        firstFailure.reset();

        if (response.contains(QStringLiteral("access_token"))) {
            const QString granted = textOf(response, QStringLiteral("scope"));
            if (!provider_.requiredScope.isEmpty() && !granted.isEmpty() && !granted.contains(provider_.requiredScope)) {
                throw CloudAuthError(
                    QStringLiteral("Google signed you in, but the Google Drive permission was not ticked. Sign in again "
                                   "and tick the box that lets PELD see and create its own files in Google Drive. If "
                                   "Google does not ask again, remove PELD at ")
                        + provider_.permissionsPage + QStringLiteral(" first."),
                    false);
            }
            // Without a refresh token the sign-in would end with the next access token.
            if (textOf(response, QStringLiteral("refresh_token")).isEmpty())
                throw CloudAuthError(QStringLiteral("%1 did not grant PELD lasting access. Try signing in again.")
                                         .arg(provider_.driveName),
                                     false);
            co_await store(response);
            co_await fetchAccountName();
            co_return;
        }
        const QString error = textOf(response, QStringLiteral("error"));
        if (error == QLatin1String("authorization_pending"))
            continue;
        if (error == QLatin1String("slow_down")) {
            wait += 5;
            continue;
        }
        qCDebug(lcCloudAuth) << provider_.driveName << "sign-in ended with" << error;
        if (error == provider_.declinedCode)
            throw CloudAuthError(QStringLiteral("Sign-in was declined."), false);
        if (error == QLatin1String("expired_token"))
            throw CloudAuthError(expired, false);
        throw CloudAuthError(describe(response, QStringLiteral("Sign-in failed.")), false);
    }
}

QCoro::Task<void> DeviceCodeAuth::fetchAccountName()
{
    try {
        HttpRequest request;
        request.url = provider_.profileUrl;
        request.headers = {{"Authorization", "Bearer " + accessToken_.toUtf8()}, {"Accept", "application/json"}};
        request.maxBodyBytes = maxAnswerBytes;
        const HttpResponse response = co_await sendHttp(std::move(request), timeouts_);
        if (response.status != 200)
            co_return;
        const QJsonObject profile = QJsonDocument::fromJson(response.body).object();
        for (const QString &field : provider_.labelFields) {
            if (!profile.contains(field))
                continue;
            if (profile.value(field).isString() && profile.value(field).toString().size() <= maxAccountChars)
                co_await secrets_.write(provider_.accountKey, profile.value(field).toString());
            else if (profile.value(field).isString())
                qCDebug(lcCloudAuth) << provider_.driveName << "account label too long to keep";
            break;
        }
    } catch (const std::exception &) {
        qCDebug(lcCloudAuth) << provider_.driveName << "account name not fetched";
    }
}

} // namespace peld
