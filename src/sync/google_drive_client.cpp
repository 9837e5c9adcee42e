/*
 * Talks to the Google Drive API to keep one app folder named PELD Sync in the user's root. Every
 * synced file sits directly in that folder, named by its path, such as "photos/a.jpg". A per-run
 * cache, built lazily by loadIndex and cleared by beginRun, maps each name to the newest file's
 * id, time and size, while older files of the same name wait in extras_ until the next write or
 * delete of that name. Small files go up in one request and large ones through a resumable session
 * sent in chunks. Most requests go through sender_, which repeats the answers googleRules marks.
 * For the shared records.json, downloadText notes what was read, and uploadText checks that this
 * still holds, writes, and then gathers any records another device wrote in between for
 * takeOtherRecords to hand out.
 */
#include "sync/google_drive_client.h"

#include "build_config.h"
#include "core/delay.h"
#include "core/errors.h"
#include "sync/device_code_auth.h"
#include "sync/sync_log.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace peld {

// Only the failed session cancel logs here; the warnings about revisions go to lcSync.
Q_LOGGING_CATEGORY(lcGoogleDrive, "peld.cloud.gdrive")

namespace {

// findFolders and ensureFolder both depend on this exact name, so a folder renamed by the user is
// no longer found, and a new one is made on the next write.
const QString folderName = QStringLiteral("PELD Sync");
const QString folderType = QStringLiteral("application/vnd.google-apps.folder");

// Rules for sender_: the name shown in error texts, the test that decides whether an answer is
// worth repeating, and a flag whose effect lies with CloudSender.
CloudSendRules googleRules()
{
    return {QStringLiteral("Google Drive"),
            [](const HttpResponse &r) {
                // Rate limits and server or gateway failures are repeated. A 403 is repeated only
                // when its body names a rate limit; any other 403 is final and reaches the caller
                // as an error.
                switch (r.status) {
                case 429:
                case 500:
                case 502:
                case 503:
                case 504:
                    return true;
                case 403:
                    return r.body.contains("rateLimitExceeded") || r.body.contains("userRateLimitExceeded");
                default:
                    return false;
                }
            },
            true};
}

QByteArray trimmedBase(const QUrl &base)
{
    QByteArray text = base.toEncoded();
    while (text.endsWith('/'))
        text.chop(1);
    return text;
}

// Both key and value are percent-encoded, because the finished text is parsed in strict mode as
// already encoded. For example, the value "name = 'PELD Sync'" becomes
// "name%20%3D%20%27PELD%20Sync%27".
QByteArray encodedQuery(const QList<QPair<QString, QString>> &query)
{
    QByteArrayList parts;
    for (const auto &[key, value] : query)
        parts.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return parts.join('&');
}

QByteArray jsonBytes(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The metadata part for creating a file called `name` inside the folder with the given id, used by
// both the multipart create and the resumable create.
QByteArray metadata(const QString &name, const QString &folder)
{
    return jsonBytes({{QStringLiteral("name"), name}, {QStringLiteral("parents"), QJsonArray{folder}}});
}

// The byte after the last one Drive holds, from a "range" header such as "bytes=0-999".
std::optional<qint64> rangeEnd(const HttpResponse &response)
{
    // Anchored, so only a range that starts at byte 0 and has nothing after it matches.
    // "bytes=0-999" gives 1000, while "bytes=5-999" gives nullopt.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("bytes=0-([0-9]+)")));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(response.header("range").trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 last = match.captured(1).toLongLong(&ok);
    // A number too large for qint64 makes toLongLong fail, and the caller then falls back on its
    // own estimate.
    return ok ? std::optional<qint64>(last + 1) : std::nullopt;
}

// One page of a listing, whose `key` ("files" or "revisions") holds the entries. An answer
// that is not the listing Drive sends raises, so that a garbled page never reads as an
// empty folder (the run would then write a second records document beside the first).
QJsonObject listingPage(const HttpResponse &response, const QString &action,
                        const QString &key = QStringLiteral("files"))
{
    // A non-200 status raises with the sender's error text, and so does a body that is not an
    // object with an array under `key`. An empty array is still accepted as a real empty page.
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, action));
    bool parsed = false;
    QJsonObject page = jsonObjectOf(response.body, &parsed);
    if (!parsed || !page.value(key).isArray())
        throw CloudError(action + QStringLiteral(" failed: Google Drive sent an unreadable listing."));
    return page;
}

// The token of the page after `page`, if there is one.
std::optional<QString> nextPageToken(const QJsonObject &page)
{
    // A missing or non-string token ends the paging loops in eachFileIn and replacedRevisions.
    const QJsonValue next = page.value(QStringLiteral("nextPageToken"));
    return next.isString() ? std::optional<QString>(next.toString()) : std::nullopt;
}

QString readFailure(const QString &remotePath)
{
    return QStringLiteral("Could not read %1 on this computer.").arg(remotePath);
}

// The one shared records document, which lives directly in the folder and is looked up by this
// exact name.
const QString recordsName = QStringLiteral("records.json");

// The files of a one-page listing; an answer that is not one raises.
QJsonArray listedFiles(const HttpResponse &response, const QString &action)
{
    // Reads only this page. The callers ask for no nextPageToken in their fields, so entries
    // beyond the first page are never seen.
    return listingPage(response, action).value(QStringLiteral("files")).toArray();
}

// Percent-encodes ids and page tokens before they are pasted into query text.
QByteArray encoded(const QString &text) { return QUrl::toPercentEncoding(text); }

} // namespace

// sender_ takes the Drive rules and the shared auth, delay and timeouts; addresses_ holds the api
// and upload bases that every URL below is built on.
GoogleDriveClient::GoogleDriveClient(DeviceCodeAuth &auth, Delay &delay, Addresses addresses, HttpTimeouts timeouts)
    : sender_(googleRules(), auth, delay, timeouts), addresses_(std::move(addresses))
{
}

// Both bases come from the build configuration: the first is used for metadata and listings, the
// second for uploads.
GoogleDriveClient::Addresses GoogleDriveClient::buildAddresses()
{
    return {QUrl(QString::fromUtf8(build::googleDriveUri)), QUrl(QString::fromUtf8(build::googleUploadUri))};
}

// Ids are pasted into URL paths and quoted Drive queries, so only 1 to 200 letters, digits, "_" or
// "-" pass. "abc-DEF_1" passes; "a'b", "a/b" and "" do not.
bool GoogleDriveClient::isPlausibleId(const QString &id)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,200}")));
    return pattern.match(id).hasMatch();
}

// The query must be raw key and value pairs, since encodedQuery encodes them. With no pairs, no
// "?" is added.
QUrl GoogleDriveClient::filesUrl(const QList<QPair<QString, QString>> &query) const
{
    QByteArray text = trimmedBase(addresses_.api) + "/drive/v3/files";
    if (!query.isEmpty())
        text += '?' + encodedQuery(query);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

// Unlike filesUrl, `query` must already be encoded text such as "alt=media", and it is appended
// unchanged.
QUrl GoogleDriveClient::fileUrl(const QString &id, const QByteArray &query) const
{
    QByteArray text = trimmedBase(addresses_.api) + "/drive/v3/files/" + QUrl::toPercentEncoding(id);
    if (!query.isEmpty())
        text += '?' + query;
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

// `query` is appended as already-encoded text, and the "?" is always present.
QUrl GoogleDriveClient::uploadUrl(const QByteArray &query) const
{
    return QUrl::fromEncoded(trimmedBase(addresses_.upload) + "/upload/drive/v3/files?" + query, QUrl::StrictMode);
}

// Same pattern as fileUrl, but on the upload base, for media and resumable updates of an existing
// file.
QUrl GoogleDriveClient::uploadFileUrl(const QString &id, const QByteArray &query) const
{
    return QUrl::fromEncoded(trimmedBase(addresses_.upload) + "/upload/drive/v3/files/" + QUrl::toPercentEncoding(id)
                                 + '?' + query,
                             QUrl::StrictMode);
}

// Must run at the start of each run, so that no listing, folder id, read records, gathered records
// or planned removals carry over from an earlier run.
void GoogleDriveClient::beginRun()
{
    nameIndex_.reset();
    folderId_.reset();
    extras_.clear();
    recordsRead_.reset();
    otherRecords_.clear();
    strays_ = {};
}

// Lists up to 20 non-trashed PELD Sync folders in the root, oldest created first, so the first id
// is the folder every device agrees on.
QCoro::Task<QStringList> GoogleDriveClient::findFolders()
{
    const QUrl url = filesUrl({{QStringLiteral("fields"), QStringLiteral("files(id,createdTime)")},
                               {QStringLiteral("pageSize"), QStringLiteral("20")},
                               {QStringLiteral("orderBy"), QStringLiteral("createdTime")},
                               {QStringLiteral("q"), QStringLiteral("name = '") + folderName
                                                         + QStringLiteral("' and mimeType = '") + folderType
                                                         + QStringLiteral("' and 'root' in parents and trashed = false")}});
    const HttpResponse response = co_await sender_.send({.url = url, .followRedirects = true});
    QStringList ids;
    for (const QJsonValue &entry : listedFiles(response, QStringLiteral("Looking for the PELD Sync folder"))) {
        const QJsonValue id = entry.toObject().value(QStringLiteral("id"));
        if (!id.isString())
            break;
        // A folder id that cannot be pasted safely into URLs stops the run rather than being
        // skipped, since skipping it would change which folder counts as the oldest.
        if (!isPlausibleId(id.toString()))
            throw CloudError(QStringLiteral("Google Drive returned an unusable id for the PELD Sync folder."));
        ids.append(id.toString());
    }
    co_return ids;
}

// The oldest folder's id, or nullopt when there is none. No duplicate folders are folded here.
QCoro::Task<std::optional<QString>> GoogleDriveClient::findFolder()
{
    const QStringList ids = co_await findFolders();
    co_return ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.first());
}

// Returns the cached folder, then the oldest existing folder, and creates one only when neither
// exists. It is called only by the paths that create a new file.
QCoro::Task<QString> GoogleDriveClient::ensureFolder()
{
    if (folderId_)
        co_return QString(*folderId_);
    std::optional<QString> found = co_await findFolder();
    if (!found) {
        // The create gives no parents, so Drive places the folder in the root, where findFolders
        // looks.
        const HttpResponse response = co_await sender_.send(
            {.method = "POST",
             .url = filesUrl({{QStringLiteral("fields"), QStringLiteral("id")}}),
             .body = jsonBytes({{QStringLiteral("name"), folderName}, {QStringLiteral("mimeType"), folderType}}),
             .contentType = "application/json; charset=UTF-8",
             .followRedirects = true});
        if (response.status != 200 && response.status != 201)
            throw CloudError(CloudSender::errorText(response, QStringLiteral("Creating the PELD Sync folder")));
        // jsonObjectOf is called without its parse flag, so an unreadable body yields no id and
        // raises just below.
        const QJsonValue id = jsonObjectOf(response.body).value(QStringLiteral("id"));
        if (!id.isString())
            throw CloudError(QStringLiteral("Google Drive did not return the new folder."));
        if (!isPlausibleId(id.toString()))
            throw CloudError(QStringLiteral("Google Drive returned an unusable id for the PELD Sync folder."));
        found = id.toString();
    }
    // Cached for the rest of the run, so later creates and recordsUnchanged use the same folder.
    folderId_ = found;
    co_return QString(*folderId_);
}

// Builds the name index once per run. It finds the folders, folds any newer duplicates into the
// oldest, then lists the oldest and keeps the newest file for each name.
QCoro::Task<GoogleDriveClient::Index> GoogleDriveClient::loadIndex()
{
    // A copy is returned, so the caller keeps a stable snapshot even if remember or deleteFile
    // later changes nameIndex_.
    if (nameIndex_)
        co_return Index(*nameIndex_);
    std::optional<QString> folder = folderId_;
    if (!folder) {
        const QStringList folders = co_await findFolders();
        // Two first syncs at once can each create a folder. foldIntoOldest moves the newer
        // folders' files into the oldest and plans the removals.
        if (folders.size() > 1)
            co_await foldIntoOldest(folders.first(), folders.mid(1));
        if (!folders.isEmpty())
            folder = folders.first();
    }
    // With no folder at all, an empty index is cached, so further calls in this run do not list
    // again. ensureFolder makes the folder on the first write.
    if (!folder) {
        extras_.clear();
        nameIndex_ = Index();
        co_return Index(*nameIndex_);
    }
    folderId_ = folder;
    Index index;
    QHash<QString, QStringList> duplicates;
    // Called once for each listed file, in listing order. It decides which file of a name is kept
    // and which become duplicates.
    const auto take = [&index, &duplicates](const QString &id, const QString &name, const QJsonObject &entry) {
        QDateTime modified =
            QDateTime::fromString(entry.value(QStringLiteral("modifiedTime")).toString(), Qt::ISODateWithMs);
        // An unreadable time counts as the epoch, so that file loses to any same-name file that
        // has a real time.
        if (!modified.isValid())
            modified = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        const Remote remote{id, modified, listedFileSize(entry.value(QStringLiteral("size")))};
        const auto known = index.constFind(name);
        if (known == index.constEnd()) {
            index.insert(name, remote);
        } else if (known->modifiedTime >= modified) {
            duplicates[name].append(remote.id);
        } else {
            duplicates[name].append(known->id);
            index.insert(name, remote);
        }
    };
    co_await eachFileIn(*folder, take);
    // The duplicates are removed by removeExtras after the next write of that name, or by
    // deleteFile.
    extras_ = std::move(duplicates);
    nameIndex_ = std::move(index);
    co_return Index(*nameIndex_);
}

// Gives nullopt when no index is loaded yet, when the name is absent, or when the size is unknown,
// which is the case for every file written this run through remember.
std::optional<qint64> GoogleDriveClient::listedSize(const QString &remotePath) const
{
    if (!nameIndex_)
        return std::nullopt;
    const auto found = nameIndex_->constFind(remotePath);
    return found == nameIndex_->constEnd() ? std::nullopt : found->size;
}

// Fetches one page of up to 1000 non-trashed children. The folder id sits inside single quotes in
// the query, which is workable because ids passed isPlausibleId and hold no quote.
QCoro::Task<QJsonObject> GoogleDriveClient::filesPage(QString folder, std::optional<QString> pageToken)
{
    QList<QPair<QString, QString>> query{
        {QStringLiteral("fields"), QStringLiteral("nextPageToken,files(id,name,modifiedTime,size)")},
        {QStringLiteral("pageSize"), QStringLiteral("1000")},
        {QStringLiteral("q"), QLatin1Char('\'') + folder + QStringLiteral("' in parents and trashed = false")}};
    if (pageToken)
        query.append({QStringLiteral("pageToken"), *pageToken});
    const HttpResponse response = co_await sender_.send({.url = filesUrl(query), .followRedirects = true});
    co_return listingPage(response, QStringLiteral("Listing files"));
}

// Visits every page until Drive gives no next token. Entries with an unusable id or a non-string
// name are skipped rather than raising.
QCoro::Task<void> GoogleDriveClient::eachFileIn(QString folder, TakeFile take)
{
    std::optional<QString> pageToken;
    do {
        const QJsonObject page = co_await filesPage(folder, pageToken);
        for (const QJsonValue &value : page.value(QStringLiteral("files")).toArray()) {
            const QJsonObject entry = value.toObject();
            const QString id = entry.value(QStringLiteral("id")).toString();
            const QJsonValue name = entry.value(QStringLiteral("name"));
            if (isPlausibleId(id) && name.isString())
                take(id, name.toString(), entry);
        }
        pageToken = nextPageToken(page);
    } while (pageToken);
}

// Names in the index are full paths, so the children of `folder` are the keys under "folder/".
// With folder "photos", "photos/a.jpg" gives "a.jpg", while "photos/" alone and "photosX/a" are
// left out.
QCoro::Task<QSet<QString>> GoogleDriveClient::listNames(QString folder)
{
    const Index index = co_await loadIndex();
    const QString prefix = folder + QLatin1Char('/');
    QSet<QString> names;
    for (auto it = index.constBegin(); it != index.constEnd(); ++it) {
        if (it.key().startsWith(prefix) && it.key().size() > prefix.size())
            names.insert(it.key().mid(prefix.size()));
    }
    co_return names;
}

// Downloads records.json and stores in recordsRead_ what was read, which the next uploadText
// checks before it writes.
QCoro::Task<std::optional<QString>> GoogleDriveClient::downloadText()
{
    const Index index = co_await loadIndex();
    const auto entry = index.constFind(recordsName);
    if (entry == index.constEnd()) {
        // An empty id records that there were no records; uploadText then requires that none have
        // appeared since.
        recordsRead_ = RecordsRead{folderId_, {}, {}, {}, {}};
        co_return std::nullopt;
    }
    // The version is taken before the bytes: should they be newer, the write refuses.
    const std::optional<Stamp> stamp = co_await stampOf(entry->id);
    // The version comes from stampOf. A file gone by then gives no version, so recordsUnchanged
    // later reports a change.
    recordsRead_ = RecordsRead{folderId_, entry->id, stamp ? std::optional<QString>(stamp->version) : std::nullopt,
                               stamp ? stamp->headRevision : QString(), entry->modifiedTime};
    const HttpResponse response = co_await sender_.send({.url = fileUrl(entry->id, "alt=media"), .followRedirects = true});
    // The file was removed between the listing and the download, so it is treated as absent, as at
    // 364.
    if (response.status == 404) {
        recordsRead_ = RecordsRead{folderId_, {}, {}, {}, {}};
        co_return std::nullopt;
    }
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Downloading records.json")));
    co_return QString::fromUtf8(response.body);
}

// Returns false when the name is not in the index; otherwise downloadIntoFile streams the body to
// localPath and is given the listed size.
QCoro::Task<bool> GoogleDriveClient::downloadFile(QString remotePath, QString localPath)
{
    const Index index = co_await loadIndex();
    const auto entry = index.constFind(remotePath);
    if (entry == index.constEnd())
        co_return false;
    HttpRequest request;
    request.url = fileUrl(entry->id, "alt=media");
    // This request goes through downloadIntoFile rather than sender_.send, so the bearer token is
    // fetched and set by hand.
    request.headers = {{"Authorization", "Bearer " + (co_await sender_.auth().accessToken()).toUtf8()}};
    co_return co_await downloadIntoFile(std::move(request), sender_.timeouts(), sender_.driveName(), remotePath,
                                        localPath, true, entry->size);
}

// Updates the cached index after a write of `name`, so later lookups in this run find the file's
// id without listing again.
void GoogleDriveClient::remember(const QString &name, const QJsonValue &id)
{
    // Without a usable id, any existing entry keeps its id but loses its listed size.
    if (!id.isString() || !isPlausibleId(id.toString())) {
        // Whatever size was listed before this write no longer holds.
        if (nameIndex_ && nameIndex_->contains(name))
            (*nameIndex_)[name].size.reset();
        return;
    }
    if (!nameIndex_)
        nameIndex_ = Index();
    // The time is this computer's clock, not Drive's. The size is unknown until the next run's
    // listing.
    nameIndex_->insert(name, {id.toString(), QDateTime::currentDateTimeUtc(), std::nullopt});
}

// Removes the same-name files that loadIndex set aside. take() drops the entry first, so each id
// is handled once per run.
QCoro::Task<void> GoogleDriveClient::removeExtras(QString name)
{
    const QStringList ids = extras_.take(name);
    for (const QString &id : ids)
        co_await removeById(id, QStringLiteral("Tidying ") + name);
}

// A name not yet in the index is created in the folder by one multipart request; an existing name
// has only its content replaced with PATCH, so the file keeps its id and revision history.
QCoro::Task<QJsonObject> GoogleDriveClient::putSmall(QString name, QByteArray bytes)
{
    const Index index = co_await loadIndex();
    const auto entry = index.constFind(name);
    HttpResponse response;
    if (entry == index.constEnd()) {
        const QString folder = co_await ensureFolder();
        // The body is the metadata part, then the content part, each opened by the boundary line,
        // and closed by the boundary line followed by "--".
        const QByteArray mark = QByteArray("--") + boundary;
        const QByteArray body = mark + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + metadata(name, folder)
                                + "\r\n" + mark + "\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n"
                                + mark + "--";
        // Drive may have made the file before the answer was lost: a second create would
        // leave two files of the name for good, so the name is looked up first.
        const auto lookUp = [this, name]() -> QCoro::Task<std::optional<HttpResponse>> {
            // Dropping the cache forces a fresh listing, because the cached one cannot show a file
            // made by the lost attempt.
            nameIndex_.reset();
            const Index fresh = co_await loadIndex();
            const auto found = fresh.constFind(name);
            if (found == fresh.constEnd())
                co_return std::nullopt;
            // A file found under the name gives a made-up 200 answer with its id, which the code
            // below treats as a successful create.
            HttpResponse made;
            made.status = 200;
            made.body = jsonBytes({{QStringLiteral("id"), found->id}});
            co_return made;
        };
        response = co_await sender_.send({.method = "POST",
                                          .url = uploadUrl("uploadType=multipart&fields=id"),
                                          .body = body,
                                          .contentType = QByteArray("multipart/related; boundary=") + boundary,
                                          .followRedirects = true,
                                          .beforeRepeat = lookUp});
    } else {
        // headRevisionId is asked for here so uploadText can place its write among the revisions.
        // A create asks only for the id; for a new file, uploadText uses otherRecordsBeside
        // instead.
        response = co_await sender_.send({.method = "PATCH",
                                          .url = uploadFileUrl(entry->id, "uploadType=media&fields=id,headRevisionId"),
                                          .body = bytes,
                                          .contentType = "application/octet-stream",
                                          .followRedirects = true});
    }
    if (response.status != 200 && response.status != 201)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Uploading ") + name));
    const QJsonObject answer = jsonObjectOf(response.body);
    // Records the id in the index, then removes any older same-name files, so a failed upload
    // never removes the duplicates.
    remember(name, answer.value(QStringLiteral("id")));
    co_await removeExtras(name);
    co_return answer;
}

// The session address is used without the bearer header. The Content-Range value tells Drive which
// bytes of the total this chunk holds, or asks only for the status.
QCoro::Task<HttpResponse> GoogleDriveClient::sessionPut(QUrl session, QByteArray chunk, QByteArray range)
{
    co_return co_await sender_.send(
        {.method = "PUT", .url = session, .auth = false, .body = chunk, .headers = {{"Content-Range", range}}});
}

// Errors are only logged, so the caller still throws the upload's own error rather than the
// cancel's.
QCoro::Task<void> GoogleDriveClient::cancelSession(QUrl session)
{
    try {
        co_await sendHttp({.method = "DELETE", .url = session, .alwaysSendLength = true}, sender_.timeouts());
    } catch (const std::exception &) {
        qCDebug(lcGoogleDrive) << "could not cancel an upload session";
    }
}

// Creates a new file from its metadata, or updates a known id with empty metadata "{}". Either
// way, the headers announce the type and total length, and Drive answers with the session address
// in the Location header.
QCoro::Task<QUrl> GoogleDriveClient::startSession(QString remotePath, QString knownId, qint64 size)
{
    const HttpHeaders uploadHeaders{{"X-Upload-Content-Type", "application/octet-stream"},
                                    {"X-Upload-Content-Length", QByteArray::number(size)}};
    HttpResponse started;
    if (knownId.isEmpty()) {
        const QString folder = co_await ensureFolder();
        started = co_await sender_.send({.method = "POST",
                                         .url = uploadUrl("uploadType=resumable&fields=id"),
                                         .body = metadata(remotePath, folder),
                                         .contentType = "application/json; charset=UTF-8",
                                         .headers = uploadHeaders,
                                         .followRedirects = true});
    } else {
        started = co_await sender_.send({.method = "PATCH",
                                         .url = uploadFileUrl(knownId, "uploadType=resumable&fields=id"),
                                         .body = "{}",
                                         .contentType = "application/json; charset=UTF-8",
                                         .headers = uploadHeaders,
                                         .followRedirects = true});
    }
    if (started.status != 200)
        throw CloudError(CloudSender::errorText(started, QStringLiteral("Starting upload of ") + remotePath));
    if (started.header("location").isEmpty())
        throw CloudError(QStringLiteral("Google Drive gave no upload address for %1.").arg(remotePath));
    co_return QUrl::fromEncoded(started.header("location"), QUrl::StrictMode);
}

// Sends the file in chunks and resumes from whatever Drive reports it holds. It returns the JSON
// of Drive's final 200 or 201 answer, which holds the file's id.
QCoro::Task<QJsonObject> GoogleDriveClient::sendInChunks(QUrl session, QFile &file, qint64 size, QString remotePath,
                                                         Progress progress)
{
    const QByteArray statusRange = "bytes */" + QByteArray::number(size);
    const QString action = QStringLiteral("Uploading ") + remotePath;

    qint64 offset = 0;
    int failures = 0;
    int restarts = 0;
    std::optional<QJsonObject> answer;
    while (!answer) {
        const qint64 startOffset = offset;
        bool recovered = false;
        HttpResponse response;
        qint64 sentEnd = offset;
        if (offset < size) {
            if (!file.seek(offset))
                throw CloudError(readFailure(remotePath));
            // Each chunk is at most chunkBytes; the last one is whatever is left.
            const QByteArray chunk = file.read(qMin(chunkBytes, size - offset));
            if (chunk.isEmpty())
                throw CloudError(readFailure(remotePath));
            sentEnd = offset + chunk.size();
            // For example, offset 0, a 1000-byte chunk and size 2500 give "bytes 0-999/2500".
            response = co_await sessionPut(session, chunk,
                                           "bytes " + QByteArray::number(offset) + '-' + QByteArray::number(sentEnd - 1)
                                               + '/' + QByteArray::number(size));
        } else {
            // Every byte is sent but Drive has not said the upload is complete: ask.
            response = co_await sessionPut(session, {}, statusRange);
        }

        // 308 means Drive wants more. Any other status except 200 or 201 counts as a failure, and
        // failures add up over the whole upload without being reset.
        if (response.status != 200 && response.status != 201 && response.status != 308) {
            if (++failures > maxChunkFailures) {
                co_await cancelSession(session);
                throw CloudError(CloudSender::errorText(response, action));
            }
            // The wait doubles with each failure: the 1st waits (2 << 1) * 1000 = 4000, the 2nd
            // 8000, the 3rd 16000.
            co_await sender_.delay().wait((2 << failures) * 1000);
            // After a failed chunk, Drive is asked what it holds instead of sending the chunk
            // again. A second failure here ends the upload at once.
            response = co_await sessionPut(session, {}, statusRange);
            if (response.status != 200 && response.status != 201 && response.status != 308) {
                co_await cancelSession(session);
                throw CloudError(CloudSender::errorText(response, action));
            }
            recovered = true;
            sentEnd = 0; // a status answer names what Drive holds; without a range, nothing
        }

        // Drive has the whole file, and its answer body carries the id.
        if (response.status == 200 || response.status == 201) {
            answer = jsonObjectOf(response.body);
            offset = size;
        } else {
            // From a 308: no range means Drive holds nothing, so the upload starts again at 0.
            // "bytes=0-999" resumes at 1000, capped at the size. An unreadable range assumes the
            // chunk was taken, or nothing after a recovered failure.
            if (!response.hasHeader("range"))
                offset = 0;
            else if (const std::optional<qint64> end = rangeEnd(response))
                offset = qMin(*end, size);
            else
                offset = sentEnd;
            // Drive sent the upload back without taking anything new: a peer that keeps
            // doing so must not hold the upload forever.
            if (!recovered && offset <= startOffset && ++restarts > maxRestarts) {
                co_await cancelSession(session);
                throw CloudError(action + QStringLiteral(" failed: Google Drive did not accept the upload."));
            }
        }
        // Reports the bytes Drive holds, which can go down after a restart.
        if (progress)
            progress(qMin(offset, size), size);
    }
    co_return *answer;
}

// Files of at most smallFileLimit bytes go up through putSmall in one request; larger ones go
// through a resumable session.
QCoro::Task<void> GoogleDriveClient::uploadFile(QString remotePath, QString localFile, Progress progress)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw CloudError(readFailure(remotePath));
    const qint64 size = file.size();
    if (size <= smallFileLimit) {
        const QByteArray bytes = file.readAll();
        file.close();
        // A short read, for example a file that shrank after size() was taken, raises rather than
        // uploading part of it.
        if (bytes.size() != size)
            throw CloudError(readFailure(remotePath));
        co_await putSmall(remotePath, bytes);
        if (progress)
            progress(size, size);
        co_return;
    }

    const Index index = co_await loadIndex();
    const auto entry = index.constFind(remotePath);
    // An existing name reuses its id, so the resumable upload replaces the content rather than
    // creating a second file.
    const QString knownId = entry == index.constEnd() ? QString() : entry->id;
    const QUrl session = co_await startSession(remotePath, knownId, size);
    const QJsonObject answer = co_await sendInChunks(session, file, size, remotePath, progress);
    // Without an id in the answer the known id is kept. For a new file that id is empty, so
    // remember only clears a listed size.
    remember(remotePath, answer.contains(QStringLiteral("id")) ? answer.value(QStringLiteral("id")) : QJsonValue(knownId));
    co_await removeExtras(remotePath);
}

// Removes the kept file and every same-name duplicate, then forgets the name. removeById treats an
// id that is already gone as removed.
QCoro::Task<void> GoogleDriveClient::deleteFile(QString remotePath)
{
    const Index index = co_await loadIndex();
    QStringList ids;
    if (const auto entry = index.constFind(remotePath); entry != index.constEnd())
        ids.append(entry->id);
    ids += extras_.value(remotePath);
    for (const QString &id : ids)
        co_await removeById(id, QStringLiteral("Deleting ") + remotePath);
    if (nameIndex_)
        nameIndex_->remove(remotePath);
    extras_.remove(remotePath);
    // Removing the records removes every copy of them, a second folder's included.
    if (remotePath == recordsName)
        co_await removeStrays();
}

// The records document, which several devices read and write: the check before each
// write, the revisions that show a write that came in between, and the one folder every
// device uses.

QCoro::Task<std::optional<GoogleDriveClient::Stamp>> GoogleDriveClient::stampOf(QString id)
{
    // version increases with every change to the file, so comparing it before and after tells
    // whether someone wrote in between.
    const HttpResponse response =
        co_await sender_.send({.url = fileUrl(id, "fields=version%2CheadRevisionId"), .followRedirects = true});
    // Used by downloadText and recordsUnchanged, which both read nullopt as "the file is gone".
    if (response.status == 404)
        co_return std::nullopt;
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Checking records.json")));
    const QJsonObject answer = jsonObjectOf(response.body);
    // Drive gives the number as a string of digits.
    const QJsonValue version = answer.value(QStringLiteral("version"));
    Stamp stamp;
    // Either form is stored as the same text: "42" and 42 both give "42", so the comparison in
    // recordsUnchanged does not depend on the form.
    if (version.isString())
        stamp.version = version.toString();
    else if (version.isDouble())
        stamp.version = QString::number(version.toInteger());
    else
        throw CloudError(QStringLiteral("Checking records.json failed: Google Drive gave no version."));
    stamp.headRevision = answer.value(QStringLiteral("headRevisionId")).toString();
    co_return stamp;
}

// Ids of every records.json in `folder`, from one page of listing. Unusable ids are skipped.
QCoro::Task<QStringList> GoogleDriveClient::recordsFilesIn(QString folder)
{
    const QUrl url = filesUrl({{QStringLiteral("fields"), QStringLiteral("files(id)")},
                               {QStringLiteral("q"), QStringLiteral("name = '") + recordsName + QStringLiteral("' and '")
                                                         + folder + QStringLiteral("' in parents and trashed = false")}});
    const HttpResponse response = co_await sender_.send({.url = url, .followRedirects = true});
    QStringList ids;
    for (const QJsonValue &entry : listedFiles(response, QStringLiteral("Checking records.json"))) {
        const QString id = entry.toObject().value(QStringLiteral("id")).toString();
        if (isPlausibleId(id))
            ids.append(id);
    }
    co_return ids;
}

// Needs recordsRead_ to be set, as uploadText makes sure. Returns false when the folder or records
// file has changed since downloadText read it.
QCoro::Task<bool> GoogleDriveClient::recordsUnchanged()
{
    const RecordsRead read = *recordsRead_;
    // Two first syncs at once can each make a folder: the oldest is the one every device
    // uses, and a run that wrote into another reads again from that one.
    const std::optional<QString> oldest = co_await findFolder();
    // Compares the oldest folder with the folder this run uses; if they differ, the run must read
    // again from the oldest.
    if (oldest != (folderId_ ? folderId_ : read.folder))
        co_return false;
    // When the run read no records, the write is allowed only while the oldest folder still holds
    // none, or while no folder exists.
    if (read.id.isEmpty())
        co_return !oldest || (co_await recordsFilesIn(*oldest)).isEmpty();
    const std::optional<Stamp> now = co_await stampOf(read.id);
    // A file that has gone (nullopt) also counts as changed.
    co_return now && now->version == read.version;
}

// Fetches a body for the given address; any status but 200 raises with `action` in the error text.
QCoro::Task<QByteArray> GoogleDriveClient::contentOf(QUrl url, QString action)
{
    const HttpResponse response = co_await sender_.send({.url = url, .followRedirects = true});
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, action));
    co_return response.body;
}

// Returns the contents of every revision that came between the one this run read and the one it
// wrote, so another device's records lost by the overwrite can still be merged.
QCoro::Task<QList<QByteArray>> GoogleDriveClient::replacedRevisions(QString id, QString readRevision,
                                                                    QDateTime readModified, QString written)
{
    // Without the written revision there is nothing to place, so an empty list is returned and a
    // warning is logged.
    if (written.isEmpty()) {
        qCWarning(lcSync) << "Google Drive gave no revision for the records written; no check for a write between";
        co_return {};
    }
    struct Revision {
        QString id;
        QDateTime modified;
    };
    QList<Revision> revisions;
    std::optional<QString> pageToken;
    const QString action = QStringLiteral("Checking records.json");
    do {
        // The fields ask for the page token and, for each revision, its id and time, with the
        // commas and brackets already encoded.
        QByteArray query = "fields=nextPageToken%2Crevisions%28id%2CmodifiedTime%29&pageSize=1000";
        if (pageToken)
            query += "&pageToken=" + encoded(*pageToken);
        const HttpResponse response = co_await sender_.send(
            {.url = QUrl::fromEncoded(fileUrl(id).toEncoded() + "/revisions?" + query, QUrl::StrictMode),
             .followRedirects = true});
        const QJsonObject page = listingPage(response, action, QStringLiteral("revisions"));
        for (const QJsonValue &value : page.value(QStringLiteral("revisions")).toArray()) {
            const QJsonObject entry = value.toObject();
            const QString revision = entry.value(QStringLiteral("id")).toString();
            if (isPlausibleId(revision))
                revisions.append({revision, QDateTime::fromString(entry.value(QStringLiteral("modifiedTime")).toString(),
                                                                  Qt::ISODateWithMs)});
        }
        pageToken = nextPageToken(page);
    } while (pageToken);

    // Oldest first: what lies between the revision read and this run's own was written by
    // another device in the meantime and is no longer the file's content.
    const auto at = [&revisions](const QString &wanted) {
        for (qsizetype i = 0; i < revisions.size(); ++i) {
            if (revisions.at(i).id == wanted)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype mine = at(written);
    if (mine < 0) {
        qCWarning(lcSync) << "The records written are not among the revisions Google Drive lists";
        co_return {};
    }
    // With no known read revision, a revision counts as between when it is newer than the file's
    // listed time at read.
    const qsizetype read = readRevision.isEmpty() ? -1 : at(readRevision);
    QList<QByteArray> replaced;
    for (qsizetype i = 0; i < mine; ++i) {
        // For example, revisions r1 to r4, read r2, written r4: i runs over 0 to 2 and only r3 (i
        // = 2 > 1) is fetched.
        const bool between = read >= 0 ? i > read : revisions.at(i).modified > readModified;
        if (!between)
            continue;
        replaced.append(co_await contentOf(
            QUrl::fromEncoded(fileUrl(id).toEncoded() + "/revisions/" + encoded(revisions.at(i).id) + "?alt=media",
                              QUrl::StrictMode),
            action));
    }
    co_return replaced;
}

// When the run read no records, another device may have created records.json at the same time;
// each such file except the one just made is downloaded for merging.
QCoro::Task<QList<QByteArray>> GoogleDriveClient::otherRecordsBeside(QString folder, QString made)
{
    QList<QByteArray> others;
    for (const QString &id : co_await recordsFilesIn(folder)) {
        if (id != made)
            others.append(co_await contentOf(fileUrl(id, "alt=media"), QStringLiteral("Downloading records.json")));
    }
    co_return others;
}

// Returns false without writing when the records changed since they were read; the caller must
// then read again. Returns true after a write.
QCoro::Task<bool> GoogleDriveClient::uploadText(QString text)
{
    // Drive offers no write on condition: the check comes just before the write, and the
    // file's revisions tell afterwards whether another device wrote in between.
    if (recordsRead_ && !(co_await recordsUnchanged()))
        co_return false;
    // Clears the read state, so a later uploadText in the same run writes without the check and
    // gathers nothing.
    const std::optional<RecordsRead> read = std::exchange(recordsRead_, std::nullopt);
    // Only the records the run merged before this write are held by it.
    const bool straysMerged = strays_.merged;
    const QJsonObject answer = co_await putSmall(recordsName, text.toUtf8());
    // Strays are removed only after the write that holds their rows has been accepted.
    if (straysMerged)
        co_await removeStrays();
    if (!read)
        co_return true;
    const QString id = answer.value(QStringLiteral("id")).toString();
    // A new file gets its same-name siblings, while an updated file of the same id gets the
    // revisions in between. An answer with a different id gathers nothing.
    if (read->id.isEmpty() && folderId_)
        otherRecords_ += co_await otherRecordsBeside(*folderId_, id);
    else if (id == read->id)
        otherRecords_ += co_await replacedRevisions(id, read->headRevision, read->modified,
                                                    answer.value(QStringLiteral("headRevisionId")).toString());
    co_return true;
}

// Hands out the gathered records for merging and marks any planned stray removals as merged, so
// the next successful uploadText carries them out.
QCoro::Task<QList<QByteArray>> GoogleDriveClient::takeOtherRecords()
{
    if (!strays_.removals.isEmpty())
        strays_.merged = true;
    co_return std::exchange(otherRecords_, {});
}

// 404 counts as removed, so a rerun after a partial failure can remove the same ids again without
// error.
QCoro::Task<void> GoogleDriveClient::removeById(QString id, QString action)
{
    const HttpResponse response = co_await sender_.send({.method = "DELETE", .url = fileUrl(id), .followRedirects = true});
    if (response.status != 204 && response.status != 404)
        throw CloudError(CloudSender::errorText(response, action));
}

QCoro::Task<void> GoogleDriveClient::removeStrays()
{
    // One by one, so that a failure part-way leaves the rest for the next run, which
    // folds what is left in again.
    while (!strays_.removals.isEmpty()) {
        // A copy is taken and removed from the queue only after the delete succeeds, so a failure
        // leaves it queued.
        const StrayRemoval next = strays_.removals.first();
        co_await removeById(next.id, next.action);
        strays_.removals.removeFirst();
    }
    // Also reached with an empty queue, which leaves nothing marked for the next write.
    strays_.merged = false;
}

// Moves the files of each stray folder into the oldest one and queues the rest for removal in
// strays_, with each folder queued after its contents.
QCoro::Task<void> GoogleDriveClient::foldIntoOldest(QString oldest, QStringList strays)
{
    QSet<QString> held;
    // The names the oldest folder already holds; its copies are kept over any stray's.
    co_await eachFileIn(oldest, [&held](const QString &, const QString &name, const QJsonObject &) { held.insert(name); });
    // Moving a file loses nothing and happens at once; what is removed (the stray's records,
    // its copies of files the oldest holds, the folder itself) goes only once a records
    // write holding the stray's rows was accepted: until then a run that fails finds it
    // all again.
    strays_ = {};
    for (const QString &stray : strays) {
        QList<QPair<QString, QString>> inside;
        co_await eachFileIn(stray, [&inside](const QString &id, const QString &name, const QJsonObject &) {
            inside.append({id, name});
        });
        for (const auto &[id, name] : std::as_const(inside)) {
            const QString action = QStringLiteral("Tidying ") + name;
            if (name == recordsName) {
                // Merged by this run like the oldest folder's own.
                otherRecords_.append(co_await contentOf(fileUrl(id, "alt=media"), QStringLiteral("Downloading records.json")));
                strays_.removals.append({id, action});
            } else if (!held.contains(name)) {
                // Changing the parents keeps the file's id and content, and needs no download or
                // upload.
                const HttpResponse moved = co_await sender_.send(
                    {.method = "PATCH",
                     .url = fileUrl(id, "addParents=" + encoded(oldest) + "&removeParents=" + encoded(stray) + "&fields=id"),
                     .body = "{}",
                     .contentType = "application/json; charset=UTF-8",
                     .followRedirects = true});
                if (moved.status != 200)
                    throw CloudError(CloudSender::errorText(moved, action));
                // Marked as held, so a later stray holding the same name queues its copy for
                // removal instead of moving it.
                held.insert(name);
            } else {
                strays_.removals.append({id, action});
            }
        }
        // The folder is queued after everything inside it, so its removal comes last.
        strays_.removals.append({stray, QStringLiteral("Tidying the PELD Sync folder")});
    }
}

} // namespace peld
