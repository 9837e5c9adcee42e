#include "sync/onedrive_client.h"

#include "core/delay.h"
#include "core/errors.h"
#include "sync/device_code_auth.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcOneDrive, "peld.cloud.onedrive")

namespace {

CloudSendRules oneDriveRules()
{
    return {QStringLiteral("OneDrive"),
            [](const HttpResponse &r) { return r.status == 429 || r.status == 503 || r.status == 504; }, false};
}

// Each segment of a remote path percent-encoded, so no name can reach beyond its item.
QByteArray encodedPath(const QString &remotePath)
{
    QByteArrayList segments;
    for (const QString &segment : remotePath.split(QLatin1Char('/')))
        segments.append(QUrl::toPercentEncoding(segment));
    return segments.join('/');
}

QString decoded(const QByteArray &body) { return QString::fromUtf8(body); }

} // namespace

OneDriveClient::OneDriveClient(DeviceCodeAuth &auth, Delay &delay, QUrl graphBase, HttpTimeouts timeouts)
    : sender_(oneDriveRules(), auth, delay, timeouts), graphBase_(std::move(graphBase))
{
}

QUrl OneDriveClient::itemUrl(const QString &remotePath, const QString &suffix) const
{
    QByteArray base = graphBase_.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl::fromEncoded(base + "/v1.0/me/drive/special/approot:/" + encodedPath(remotePath) + ':'
                                 + suffix.toUtf8(),
                             QUrl::StrictMode);
}

bool OneDriveClient::onGraph(const QUrl &url) const
{
    return url.isValid() && url.scheme() == graphBase_.scheme()
           && url.host().compare(graphBase_.host(), Qt::CaseInsensitive) == 0 && url.port() == graphBase_.port();
}

QCoro::Task<QSet<QString>> OneDriveClient::listNames(QString folder)
{
    QSet<QString> names;
    QUrl address = itemUrl(folder, QStringLiteral("/children"));
    address.setQuery(QStringLiteral("$top=200&$select=name,file,size"));
    const QString action = QStringLiteral("Listing ") + folder;
    for (;;) {
        const HttpResponse response = co_await sender_.send({.url = address});
        if (response.status == 404)
            break;
        if (response.status != 200)
            throw CloudError(CloudSender::errorText(response, action));
        bool parsed = false;
        const QJsonObject page = jsonObjectOf(response.body, &parsed);
        if (!parsed)
            throw CloudError(action + QStringLiteral(" failed: OneDrive sent an unreadable listing."));
        for (const QJsonValue &entry : page.value(QStringLiteral("value")).toArray()) {
            const QJsonObject item = entry.toObject();
            if (!item.value(QStringLiteral("name")).isString() || !item.contains(QStringLiteral("file")))
                continue;
            const QString name = item.value(QStringLiteral("name")).toString();
            names.insert(name);
            if (const std::optional<qint64> size = listedFileSize(item.value(QStringLiteral("size"))))
                listedSizes_.insert(folder + QLatin1Char('/') + name, *size);
        }
        const QJsonValue next = page.value(QStringLiteral("@odata.nextLink"));
        if (!next.isString())
            break;
        address = QUrl(next.toString(), QUrl::StrictMode);
        // A next page anywhere else would receive the access token.
        if (!onGraph(address))
            throw CloudError(action + QStringLiteral(" failed: OneDrive pointed the next page outside Microsoft Graph."));
    }
    co_return names;
}

std::optional<qint64> OneDriveClient::listedSize(const QString &remotePath) const
{
    const auto found = listedSizes_.constFind(remotePath);
    return found == listedSizes_.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

QCoro::Task<std::optional<OneDriveClient::Download>> OneDriveClient::download(QString remotePath)
{
    const HttpResponse response = co_await sender_.send({.url = itemUrl(remotePath)});
    if (response.status == 404)
        co_return std::nullopt;
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Looking up ") + remotePath));
    const QJsonObject item = jsonObjectOf(response.body);
    const QJsonValue link = item.value(QStringLiteral("@microsoft.graph.downloadUrl"));
    if (!link.isString())
        throw CloudError(QStringLiteral("OneDrive gave no download link for %1.").arg(remotePath));
    co_return Download{QUrl(link.toString(), QUrl::StrictMode), listedFileSize(item.value(QStringLiteral("size"))),
                       item.value(QStringLiteral("eTag")).toString().toUtf8()};
}

QCoro::Task<std::optional<QString>> OneDriveClient::downloadText()
{
    const std::optional<Download> records = co_await download(QStringLiteral("records.json"));
    // The item's eTag is taken before its bytes: should they be newer, the write refuses.
    recordsRead_ = RecordsRead{records.has_value(), records ? records->eTag : QByteArray()};
    if (!records)
        co_return std::nullopt;
    const HttpResponse response = co_await sender_.send({.url = records->link, .auth = false});
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Downloading records.json")));
    co_return decoded(response.body);
}

QCoro::Task<bool> OneDriveClient::downloadFile(QString remotePath, QString localPath)
{
    const std::optional<Download> item = co_await download(remotePath);
    if (!item)
        co_return false;
    HttpRequest request;
    request.url = item->link;
    co_return co_await downloadIntoFile(std::move(request), sender_.timeouts(), sender_.driveName(), remotePath,
                                        localPath, false, item->size);
}

QCoro::Task<void> OneDriveClient::putSmall(QString remotePath, QByteArray bytes)
{
    const HttpResponse response = co_await sender_.send({.method = "PUT",
                                                         .url = itemUrl(remotePath, QStringLiteral("/content")),
                                                         .body = bytes,
                                                         .contentType = "application/octet-stream"});
    if (response.status != 200 && response.status != 201)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Uploading ") + remotePath));
}

QCoro::Task<bool> OneDriveClient::uploadText(QString text)
{
    const QString path = QStringLiteral("records.json");
    const std::optional<RecordsRead> read = std::exchange(recordsRead_, std::nullopt);
    if (!read || (read->existed && read->eTag.isEmpty())) {
        co_await putSmall(path, text.toUtf8());
        co_return true;
    }
    // Over the copy read, by its eTag; or, when there was none, only as a new file.
    CloudRequest request{.method = "PUT",
                         .url = itemUrl(path, QStringLiteral("/content")),
                         .body = text.toUtf8(),
                         .contentType = "application/octet-stream"};
    // A new file: Graph documents the conflict behaviour for items it creates, and HTTP's
    // own condition says the same, so either refuses when another device made it first.
    if (read->existed) {
        request.headers = {{"If-Match", read->eTag}};
    } else {
        request.headers = {{"If-None-Match", "*"}};
        request.url.setQuery(QStringLiteral("@microsoft.graph.conflictBehavior=fail"));
    }
    const HttpResponse response = co_await sender_.send(std::move(request));
    if (response.status == 412 || (!read->existed && response.status == 409))
        co_return false;
    if (response.status != 200 && response.status != 201)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Uploading ") + path));
    co_return true;
}

QCoro::Task<void> OneDriveClient::uploadFile(QString remotePath, QString localFile, Progress progress)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw CloudError(QStringLiteral("Could not read %1 on this computer.").arg(remotePath));
    const qint64 size = file.size();
    if (size <= smallFileLimit) {
        const QByteArray bytes = file.readAll();
        if (bytes.size() != size)
            throw CloudError(QStringLiteral("Could not read %1 on this computer.").arg(remotePath));
        file.close();
        co_await putSmall(remotePath, bytes);
        if (progress)
            progress(size, size);
        co_return;
    }

    const QByteArray sessionBody = QJsonDocument(QJsonObject{
        {QStringLiteral("item"),
         QJsonObject{{QStringLiteral("@microsoft.graph.conflictBehavior"), QStringLiteral("replace")}}}})
                                       .toJson(QJsonDocument::Compact);
    const HttpResponse session = co_await sender_.send({.method = "POST",
                                                        .url = itemUrl(remotePath, QStringLiteral("/createUploadSession")),
                                                        .body = sessionBody,
                                                        .contentType = "application/json"});
    if (session.status != 200)
        throw CloudError(CloudSender::errorText(session, QStringLiteral("Starting upload of ") + remotePath));
    const QJsonValue uploadUrl = jsonObjectOf(session.body).value(QStringLiteral("uploadUrl"));
    if (!uploadUrl.isString())
        throw CloudError(QStringLiteral("OneDrive gave no upload address for %1.").arg(remotePath));
    const QUrl sessionUrl(uploadUrl.toString(), QUrl::StrictMode);

    qint64 offset = 0;
    while (offset < size) {
        if (!file.seek(offset))
            throw CloudError(QStringLiteral("Could not read %1 on this computer.").arg(remotePath));
        const QByteArray chunk = file.read(qMin(chunkBytes, size - offset));
        if (chunk.isEmpty())
            throw CloudError(QStringLiteral("Could not read %1 on this computer.").arg(remotePath));
        const qint64 last = offset + chunk.size() - 1;
        const QByteArray range = "bytes " + QByteArray::number(offset) + '-' + QByteArray::number(last) + '/'
                                 + QByteArray::number(size);
        HttpResponse answer;
        for (int tryNumber = 0;; ++tryNumber) {
            answer = co_await sender_.send(
                {.method = "PUT", .url = sessionUrl, .auth = false, .body = chunk, .headers = {{"Content-Range", range}}});
            const bool repeat = answer.status >= 500 || answer.status == 429;
            if (!repeat || tryNumber == 3)
                break;
            co_await sender_.delay().wait((2 << tryNumber) * 1000);
        }
        if (answer.status != 200 && answer.status != 201 && answer.status != 202) {
            try {
                co_await sendHttp({.method = "DELETE", .url = sessionUrl}, sender_.timeouts());
            } catch (const std::exception &) {
                qCDebug(lcOneDrive) << "could not cancel an upload session";
            }
            throw CloudError(CloudSender::errorText(answer, QStringLiteral("Uploading ") + remotePath));
        }
        offset += chunk.size();
        if (progress)
            progress(offset, size);
    }
}

QCoro::Task<void> OneDriveClient::deleteFile(QString remotePath)
{
    const HttpResponse response = co_await sender_.send({.method = "DELETE", .url = itemUrl(remotePath)});
    if (response.status != 204 && response.status != 404)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Deleting ") + remotePath));
}

} // namespace peld
