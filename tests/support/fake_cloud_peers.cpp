/*
 * Fake HTTP back ends for the cloud sync tests: a sign-in service and two drives that answer
 * requests arriving at a FakeHttpServer. FakeIdentity builds provider settings that point at the
 * server, plus canned device-code, token and error answers. FakeGraphDrive and FakeGoogleDrive
 * each register a catch-all handler in their constructor and keep their files in memory. Every
 * request first goes through FakeDriveBase::before, which can answer early with a length error, a
 * queued interjection or an auth failure. Deviations the fakes notice are appended to faults as
 * sentences so a test can assert there were none; some of them also get an error status, others
 * are answered normally.
 */
#include "support/fake_cloud_peers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace peld::test {

namespace {

// Serialises compactly; the status defaults to 200 for ordinary answers.
FakeResponse jsonOf(const QJsonObject &object, int status = 200)
{
    return FakeResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

// Converts to UTC first, so a time given in any zone is listed as the same instant, with
// milliseconds.
QByteArray isoTime(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs).toUtf8(); }

// "bytes a-b/total" into its three numbers.
bool parseRange(const QByteArray &header, qint64 &first, qint64 &last, qint64 &total)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("bytes ([0-9]+)-([0-9]+)/([0-9]+)")));
    const auto match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return false;
    first = match.captured(1).toLongLong();
    last = match.captured(2).toLongLong();
    total = match.captured(3).toLongLong();
    return true;
}

} // namespace

// --- identity ---------------------------------------------------------------------------

QByteArray FakeIdentity::deviceCodePath() const
{
    // Each path depends only on kind; provider() and the handlers use the same helpers, so the
    // URLs the client is given are the ones the server answers.
    return kind == Kind::microsoft ? "/consumers/oauth2/v2.0/devicecode" : "/device/code";
}

QByteArray FakeIdentity::tokenPath() const
{
    return kind == Kind::microsoft ? "/consumers/oauth2/v2.0/token" : "/token";
}

QByteArray FakeIdentity::profilePath() const { return kind == Kind::microsoft ? "/v1.0/me" : "/oauth2/v3/userinfo"; }

CloudProvider FakeIdentity::provider() const
{
    CloudProvider p = kind == Kind::microsoft ? CloudProvider::oneDrive() : CloudProvider::googleDrive();
    p.clientId = kind == Kind::microsoft ? QStringLiteral("client-od") : QStringLiteral("client-gd");
    // Only the Google kind gets a client secret and its own scope; the Microsoft kind keeps the
    // scope from CloudProvider::oneDrive().
    p.clientSecret = kind == Kind::microsoft ? QString() : QStringLiteral("secret-gd-7731");
    if (kind == Kind::google)
        p.scope = QStringLiteral("https://www.googleapis.com/auth/drive.file email");
    p.deviceAuthorizationUrl = server.url(QString::fromLatin1(deviceCodePath()));
    p.tokenUrl = server.url(QString::fromLatin1(tokenPath()));
    // Takes the server's host and the kind's path but keeps the query that the provider's own
    // profile URL carried.
    QUrl profile = server.url(QString::fromLatin1(profilePath()));
    profile.setQuery(p.profileUrl.query());
    p.profileUrl = profile;
    return p;
}

FakeResponse FakeIdentity::deviceCode(const QByteArray &extraJson) const
{
    // The two kinds spell the verification field differently; extraJson is spliced in raw before
    // the closing brace, so it must hold valid members without a leading comma.
    const QByteArray field = kind == Kind::microsoft ? "verification_uri" : "verification_url";
    const QByteArray page = kind == Kind::microsoft ? "https://www.microsoft.com/link" : "https://www.google.com/device";
    QByteArray body = R"({"device_code":"dev-code-5521","user_code":"WXYZ-1234",")" + field + R"(":")" + page + '"';
    if (!extraJson.isEmpty())
        body += ',' + extraJson;
    return FakeResponse::json(body + '}');
}

FakeResponse FakeIdentity::error(const QByteArray &code, const QByteArray &description)
{
    // Error answers are always status 400; the description member is left out when it is empty.
    QJsonObject object{{QStringLiteral("error"), QString::fromUtf8(code)}};
    if (!description.isEmpty())
        object.insert(QStringLiteral("error_description"), QString::fromUtf8(description));
    return jsonOf(object, 400);
}

FakeResponse FakeIdentity::token(const QByteArray &access, const QByteArray &refresh, int expiresIn,
                                 const QByteArray &extraJson)
{
    QByteArray body = R"({"access_token":")" + access + R"(","token_type":"Bearer")";
    // A negative expiresIn leaves expires_in out and an empty refresh leaves refresh_token out, so
    // tests can cover answers that lack either.
    if (expiresIn >= 0)
        body += R"(,"expires_in":)" + QByteArray::number(expiresIn);
    if (!refresh.isEmpty())
        body += R"(,"refresh_token":")" + refresh + '"';
    if (!extraJson.isEmpty())
        body += ',' + extraJson;
    return FakeResponse::json(body + '}');
}

void FakeIdentity::renewWith(const QByteArray &access, int expiresIn) const
{
    // Replaces the token handler: a form body containing refresh_token=refresh-1 gets the new
    // access token without a new refresh token; any other body gets invalid_grant.
    server.handle(tokenPath(), [access, expiresIn](const RecordedRequest &request) {
        if (!request.body.contains("refresh_token=refresh-1"))
            return error("invalid_grant");
        return token(access, {}, expiresIn);
    });
}

// --- shared drive parts -----------------------------------------------------------------

void FakeDriveBase::interject(const QByteArray &method, const QByteArray &pathPrefix, FakeResponse response, int times,
                              bool withBodyOnly)
{
    // Interjections are tried in the order they were added; before decides how they match and when
    // they are used up.
    interjections_.append({method, pathPrefix, std::move(response), times, withBodyOnly});
}

// Gate shared by both drives; it returns an answer only when the request must not reach the
// drive's own logic.
std::optional<FakeResponse> FakeDriveBase::before(const RecordedRequest &request, bool needsToken)
{
    // As real servers do, a request that may carry a body must say how long it is.
    const bool carriesBody = request.method == "PUT" || request.method == "POST" || request.method == "PATCH";
    // Checked ahead of interjections, so a missing length is reported even on a request that a
    // test meant to fail another way.
    if (carriesBody && request.header("content-length").isEmpty()) {
        faults.append(QStringLiteral("no Content-Length on ") + QString::fromLatin1(request.method + ' ' + request.pathOnly()));
        return FakeResponse::text("length required", 411);
    }
    // The first interjection whose method matches, whose prefix starts the full request path and,
    // with withBodyOnly, whose request has a body, answers. Its count drops with each use and it
    // is removed at zero, so times 1 answers once and times 3 answers three matching requests.
    // Interjections come before the token check, so they answer even without a valid token.
    for (qsizetype i = 0; i < interjections_.size(); ++i) {
        Interjection &next = interjections_[i];
        if (next.method == request.method && request.path.startsWith(next.prefix)
            && (!next.withBodyOnly || !request.body.isEmpty())) {
            FakeResponse response = next.response;
            if (--next.times <= 0)
                interjections_.removeAt(i);
            return response;
        }
    }
    // A request that needs a token must send exactly "Bearer " plus acceptedToken; anything else,
    // including no header, gets a 401 in one JSON error shape for both drives.
    if (needsToken && request.header("authorization") != "Bearer " + acceptedToken)
        return FakeResponse::json(R"({"error":{"code":"InvalidAuthenticationToken","message":"Access token is invalid."}})",
                                  401);
    // Requests that need no token, such as upload-session and download URLs, must not carry an
    // Authorization header at all.
    if (!needsToken && !request.header("authorization").isEmpty()) {
        faults.append(QStringLiteral("Authorization sent to ") + QString::fromUtf8(request.pathOnly()));
        return FakeResponse::text("no token here", 400);
    }
    return std::nullopt;
}

FakeResponse FakeDriveBase::download(const QByteArray &content) const
{
    // Trims downloadBytesLost bytes off the end and never goes below empty: 10 bytes with 3 lost
    // sends 7, and with 12 lost sends none.
    return FakeResponse::withBody(content.left(qMax<qint64>(0, content.size() - downloadBytesLost)), 200,
                                  "application/octet-stream");
}

qint64 FakeDriveBase::sizeListedFor(const QString &remotePath, const QByteArray &content) const
{
    // A size set in listedSizes for the key wins over the real content size, so a listing can
    // disagree with what a download gives.
    return listedSizes.value(remotePath, content.size());
}

// The server root without a path, used to build absolute upload and download URLs that lead the
// client back to this server.
QByteArray FakeDriveBase::base() const { return server_.url(QString()).toEncoded(); }

// --- Graph ------------------------------------------------------------------------------

FakeGraphDrive::FakeGraphDrive(FakeHttpServer &server) : FakeDriveBase(server)
{
    // Every request that has no specific handler on the server comes here; answer decides the
    // reply, and holding is given the request together with that reply.
    server.handleOthers([this](const RecordedRequest &request) {
        arriving(request);
        return holding(request, answer(request));
    });
}

// Only the first 8 hex digits of the SHA-1 are kept, and the write count makes two writes of the
// same bytes differ: the second write of a path ends in ",2".
QByteArray FakeGraphDrive::eTagOf(const QString &path) const
{
    // What the content is and how often the drive wrote it: any write gives a new one.
    const QByteArray digest = QCryptographicHash::hash(files.value(path), QCryptographicHash::Sha1).toHex().left(8);
    return "\"{" + digest + "}," + QByteArray::number(writes_.value(path)) + '"';
}

void FakeGraphDrive::store(const QString &path, const QByteArray &content)
{
    // Every write goes through here so the write count behind the eTag stays in step with files; a
    // delete leaves the count alone, so a recreated path does not get an old eTag back.
    files.insert(path, content);
    ++writes_[path];
}

FakeResponse FakeGraphDrive::answer(const RecordedRequest &request)
{
    // Item addresses are root + percent-encoded path + a suffix such as ":/content". Only these
    // and next-page links need a token; /download/ and /session/ URLs must come without one.
    static const QByteArray root = "/v1.0/me/drive/special/approot:/";
    const QByteArray path = request.pathOnly();
    const bool onGraph = path.startsWith(root) || path.startsWith("/graph-next");
    if (auto early = before(request, onGraph))
        return *early;

    if (path.startsWith("/download/")) {
        // mid(10) skips "/download/"; the rest is the encoded path from the metadata's download
        // URL.
        const QString item = QUrl::fromPercentEncoding(path.mid(10));
        if (!files.contains(item))
            return FakeResponse::text("gone", 404);
        return download(files.value(item));
    }
    // Upload session chunks: each PUT must start where the last one ended, match its body length,
    // and keep the total the first chunk gave; DELETE cancels the session.
    if (path.startsWith("/session/")) {
        const auto session = sessions_.find(path);
        if (session == sessions_.end())
            return FakeResponse::text("no session", 404);
        if (request.method == "DELETE") {
            sessions_.erase(session);
            ++cancelledSessions;
            return FakeResponse::empty(204);
        }
        // For a 25-byte upload, "bytes 0-9/25" with 10 bytes answers 202 with nextExpectedRanges
        // "10-", then "bytes 10-24/25" with 15 bytes stores the file and answers 201; a gap, an
        // overlap or a changed total gives 416.
        qint64 first = 0, last = 0, total = 0;
        if (!parseRange(request.header("content-range"), first, last, total) || first != session->received.size()
            || last - first + 1 != request.body.size() || (session->size >= 0 && total != session->size)) {
            faults.append(QStringLiteral("Content-Range out of step: ") + QString::fromLatin1(request.header("content-range")));
            return FakeResponse::json(R"({"error":{"message":"Bad range."}})", 416);
        }
        // A new session holds size -1, so the first chunk sets the total.
        session->size = total;
        session->received += request.body;
        if (session->received.size() < total)
            return FakeResponse::json(R"({"nextExpectedRanges":[")" + QByteArray::number(session->received.size()) + R"(-"]})", 202);
        store(session->path, session->received);
        const QString done = session->path;
        sessions_.erase(session);
        return jsonOf({{QStringLiteral("name"), done}}, 201);
    }

    QByteArray item;
    // A next-page link carries the folder and skip in its query, so it is turned back into the
    // same children address.
    if (path.startsWith("/graph-next")) {
        item = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("folder")).toUtf8() + ":/children";
    } else {
        item = path.mid(root.size());
    }
    if (item.endsWith(":/children")) {
        const QString folder = QUrl::fromPercentEncoding(item.left(item.size() - 10));
        // Only the first page, reached through the root address, must use the exact top/select
        // query; next-page links are not checked.
        if (path.startsWith(root) && request.query != "$top=200&$select=name,file,size")
            faults.append(QStringLiteral("listing query ") + QString::fromLatin1(request.query));
        // Only the prefix is compared, so nested files are listed too, by their path below the
        // folder.
        QStringList names;
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            if (it.key().startsWith(folder + QLatin1Char('/')))
                names.append(it.key().mid(folder.size() + 1));
        }
        // A folder with no files counts as missing, so this 404 comes before the fixed subfolder
        // entry is added.
        if (names.isEmpty())
            return FakeResponse::json(R"({"error":{"code":"itemNotFound","message":"Item not found."}})", 404);
        // Added after every file, so the folder entry is always the last name.
        names.append(QStringLiteral("subfolder")); // a folder: no "file"
        // A missing skip reads as 0; with pageSize 2 and three names, the first page holds names 0
        // and 1 and links to skip=2.
        const int skip = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("skip")).toInt();
        QJsonArray value;
        for (int i = skip; i < qMin<int>(skip + pageSize, int(names.size())); ++i) {
            QJsonObject entry{{QStringLiteral("name"), names.at(i)}};
            if (names.at(i) != QLatin1String("subfolder")) {
                entry.insert(QStringLiteral("file"), QJsonObject{});
                const QString remotePath = folder + QLatin1Char('/') + names.at(i);
                // Sizes appear only when listsSizes is set, and are looked up by the path under
                // the folder.
                if (listsSizes)
                    entry.insert(QStringLiteral("size"), double(sizeListedFor(remotePath, files.value(remotePath))));
            } else
                entry.insert(QStringLiteral("folder"), QJsonObject{});
            value.append(entry);
        }
        QJsonObject page{{QStringLiteral("value"), value}};
        if (skip + pageSize < names.size()) {
            QUrl next = server_.url(QStringLiteral("/graph-next"));
            // nextLinkHost lets a test point the next link at another host.
            if (!nextLinkHost.isEmpty())
                next.setHost(nextLinkHost);
            next.setQuery(QStringLiteral("folder=%1&skip=%2").arg(folder).arg(skip + pageSize));
            page.insert(QStringLiteral("@odata.nextLink"), next.toString());
        }
        return jsonOf(page);
    }
    // ":/content" is 9 characters and ":/createUploadSession" 21; an address ending in a bare
    // colon is the item itself, and anything else is refused with 400.
    const bool content = item.endsWith(":/content");
    const bool createSession = item.endsWith(":/createUploadSession");
    QByteArray encoded = item;
    if (content)
        encoded.chop(9);
    else if (createSession)
        encoded.chop(21);
    else if (encoded.endsWith(':'))
        encoded.chop(1);
    else
        return FakeResponse::text("bad item address", 400);
    const QString remote = QUrl::fromPercentEncoding(encoded);
    if (content && request.method == "PUT") {
        if (request.header("content-type") != "application/octet-stream")
            faults.append(QStringLiteral("content type of a small upload"));
        const bool existed = files.contains(remote);
        // If-Match must name an existing file and equal its current eTag, else 412; an eTag read
        // before any later write of the path fails here.
        const QByteArray ifMatch = request.header("if-match");
        if (!ifMatch.isEmpty() && (!existed || ifMatch != eTagOf(remote)))
            return FakeResponse::json(
                R"({"error":{"code":"resourceModified","message":"ETag does not match current item's value"}})", 412);
        const QString behaviour =
            QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("@microsoft.graph.conflictBehavior"));
        // Any query other than the fail conflict behaviour is recorded as a fault but still
        // answered.
        if (!request.query.isEmpty() && behaviour != QLatin1String("fail"))
            faults.append(QStringLiteral("small upload query ") + QString::fromLatin1(request.query));
        // If-None-Match * refuses an existing file with 412, while conflictBehavior=fail refuses
        // it with 409; the two are different ways of asking for create-only.
        if (request.header("if-none-match") == "*" && existed)
            return FakeResponse::json(
                R"({"error":{"code":"resourceModified","message":"The resource already exists."}})", 412);
        if (behaviour == QLatin1String("fail") && existed)
            return FakeResponse::json(
                R"({"error":{"code":"nameAlreadyExists","message":"The specified item name already exists."}})", 409);
        // The answer carries the new eTag, with 201 for a new file and 200 for a replaced one.
        store(remote, request.body);
        return jsonOf({{QStringLiteral("name"), remote}, {QStringLiteral("eTag"), QString::fromLatin1(eTagOf(remote))}},
                      existed ? 200 : 201);
    }
    if (createSession && request.method == "POST") {
        // A body other than the exact replace JSON is recorded as a fault, but the session still
        // opens.
        if (request.body != R"({"item":{"@microsoft.graph.conflictBehavior":"replace"}})")
            faults.append(QStringLiteral("session body ") + QString::fromUtf8(request.body));
        // Session paths come from a counter, so each one is distinct; the size stays unknown (-1)
        // until the first chunk arrives.
        const QByteArray sessionPath = "/session/" + QByteArray::number(++nextSession_);
        sessions_.insert(sessionPath, {remote, -1, {}});
        return jsonOf({{QStringLiteral("uploadUrl"), QString::fromLatin1(base() + sessionPath)}});
    }
    // The metadata's download URL leads back to the /download/ branch with the same encoded path.
    if (request.method == "GET") {
        if (!files.contains(remote))
            return FakeResponse::json(R"({"error":{"code":"itemNotFound","message":"Item not found."}})", 404);
        QJsonObject found{{QStringLiteral("name"), remote},
                         {QStringLiteral("eTag"), QString::fromLatin1(eTagOf(remote))},
                         {QStringLiteral("@microsoft.graph.downloadUrl"),
                          QString::fromLatin1(base() + "/download/" + encoded)}};
        if (listsSizes)
            found.insert(QStringLiteral("size"), double(sizeListedFor(remote, files.value(remote))));
        return jsonOf(found);
    }
    if (request.method == "DELETE") {
        // Deleting an absent item answers 404 rather than succeeding.
        if (files.remove(remote) == 0)
            return FakeResponse::json(R"({"error":{"code":"itemNotFound","message":"Item not found."}})", 404);
        return FakeResponse::empty(204);
    }
    return FakeResponse::text("unexpected request", 405);
}

// --- Drive v3 ---------------------------------------------------------------------------

FakeGoogleDrive::FakeGoogleDrive(FakeHttpServer &server) : FakeDriveBase(server)
{
    // answerShared may answer first, and answer runs only when it does not. afterFoldersListed
    // fires once, after the folder listing's reply is built but before it is returned, and is
    // cleared before it runs.
    server.handleOthers([this](const RecordedRequest &request) {
        arriving(request);
        const std::optional<FakeResponse> shared = answerShared(request);
        const FakeResponse response = holding(request, shared ? *shared : answer(request));
        if (request.query == folderQuery()) {
            if (const std::function<void()> held = std::exchange(afterFoldersListed, nullptr))
                held();
        }
        return response;
    });
}

QString FakeGoogleDrive::addFolder(const QString &id, const QDateTime &created)
{
    // Folders are always named "PELD Sync" under root; an invalid created time means now, and that
    // time fills both time fields.
    const QDateTime made = created.isValid() ? created : QDateTime::currentDateTimeUtc();
    files.append({id, QStringLiteral("PELD Sync"), QStringLiteral("root"), made, {}, true, made});
    return id;
}

QString FakeGoogleDrive::addFile(const QString &name, const QByteArray &content, const QDateTime &modified,
                                 const QString &parent)
{
    // The file id and its first revision id come from one counter, so each addFile uses two
    // values.
    const QString id = QStringLiteral("file%1").arg(++nextId_);
    files.append({id, name, parent, modified, content, false, modified});
    files.last().revisions.append({QStringLiteral("rev%1").arg(++nextId_), content, modified});
    return id;
}

QByteArray FakeGoogleDrive::contentOf(const QString &name, const QString &parent) const
{
    // The first match in insertion order wins; no match gives an empty array, the same as an empty
    // file.
    for (const File &file : files) {
        if (!file.folder && file.name == name && file.parent == parent)
            return file.content;
    }
    return {};
}

QByteArray FakeGoogleDrive::contentOf(const QString &name) const
{
    // As above, but in any parent.
    for (const File &file : files) {
        if (!file.folder && file.name == name)
            return file.content;
    }
    return {};
}

int FakeGoogleDrive::countNamed(const QString &name) const
{
    int count = 0;
    // Folders are not counted, so duplicate uploads show as a count above one.
    for (const File &file : files)
        count += !file.folder && file.name == name;
    return count;
}

QByteArray FakeGoogleDrive::folderQuery()
{
    // The exact encoded query the client sends to find the sync folder; list and the constructor's
    // hook both compare it byte for byte.
    return "fields=files%28id%2CcreatedTime%29&pageSize=20&orderBy=createdTime&q=name%20%3D%20%27PELD%20Sync%27%20and%20"
           "mimeType%20%3D%20%27application%2Fvnd.google-apps.folder%27%20and%20%27root%27%20in%20parents%20and%20"
           "trashed%20%3D%20false";
}

FakeGoogleDrive::File *FakeGoogleDrive::byId(const QString &id)
{
    // Returns a pointer into files, which stays valid only until files is changed.
    for (File &file : files) {
        if (file.id == id)
            return &file;
    }
    return nullptr;
}

FakeResponse FakeGoogleDrive::list(const RecordedRequest &request)
{
    // Only three query shapes are accepted, each compared exactly: the folder search, the
    // records.json search in a parent, and a parent's listing with an optional page token.
    if (request.query == folderQuery()) {
        QList<const File *> folders;
        for (const File &file : files) {
            if (file.folder && file.name == QLatin1String("PELD Sync") && file.parent == QLatin1String("root"))
                folders.append(&file);
        }
        // "orderBy=createdTime": the oldest first.
        std::stable_sort(folders.begin(), folders.end(), [](const File *a, const File *b) { return a->created < b->created; });
        QJsonArray found;
        for (const File *folder : std::as_const(folders))
            found.append(QJsonObject{{QStringLiteral("id"), folder->id},
                                     {QStringLiteral("createdTime"), QString::fromUtf8(isoTime(folder->created))}});
        return jsonOf({{QStringLiteral("files"), found}});
    }
    static const QRegularExpression named(QRegularExpression::anchoredPattern(
        QStringLiteral("fields=files%28id%29&q=name%20%3D%20%27records.json%27%20and%20%27([A-Za-z0-9_-]+)%27%20in%20parents"
                       "%20and%20trashed%20%3D%20false")));
    // Group 1 is the parent id; every records.json in it is returned, so a duplicate shows as two
    // ids.
    if (const auto match = named.match(QString::fromLatin1(request.query)); match.hasMatch()) {
        QJsonArray found;
        for (const File &file : files) {
            if (!file.folder && file.name == QLatin1String("records.json") && file.parent == match.captured(1))
                found.append(QJsonObject{{QStringLiteral("id"), file.id}});
        }
        return jsonOf({{QStringLiteral("files"), found}});
    }
    static const QRegularExpression listing(QRegularExpression::anchoredPattern(
        QStringLiteral("fields=nextPageToken%2Cfiles%28id%2Cname%2CmodifiedTime%2Csize%29&pageSize=1000&q=%27([A-Za-z0-9_-]+)"
                       "%27%20in%20parents%20and%20trashed%20%3D%20false(&pageToken=page-([0-9]+))?")));
    const auto match = listing.match(QString::fromLatin1(request.query));
    if (!match.hasMatch()) {
        faults.append(QStringLiteral("unexpected query ") + QString::fromLatin1(request.query));
        return FakeResponse::json(R"({"error":{"message":"Invalid query"}})", 400);
    }
    // Folders are left out of a parent's listing.
    const QString parent = match.captured(1);
    QList<const File *> inside;
    for (const File &file : files) {
        if (!file.folder && file.parent == parent)
            inside.append(&file);
    }
    // Group 3 is the number in an optional page-N token and reads as 0 when it is absent; with
    // pageSize 2 and five files the tokens run page-2, then page-4, and the last page has none.
    const int skip = match.captured(3).toInt();
    QJsonArray page;
    for (int i = skip; i < qMin<int>(skip + pageSize, int(inside.size())); ++i) {
        // Here listedSizes is looked up by the file's name, unlike the Graph fake, which uses the
        // path under the folder.
        QJsonObject entry{{QStringLiteral("id"), inside.at(i)->id},
                          {QStringLiteral("name"), inside.at(i)->name},
                          {QStringLiteral("modifiedTime"), QString::fromUtf8(isoTime(inside.at(i)->modified))}};
        // Drive gives a file's size as a string of digits.
        if (listsSizes)
            entry.insert(QStringLiteral("size"),
                         QString::number(sizeListedFor(inside.at(i)->name, inside.at(i)->content)));
        page.append(entry);
    }
    QJsonObject answerObject{{QStringLiteral("files"), page}};
    if (skip + pageSize < inside.size())
        answerObject.insert(QStringLiteral("nextPageToken"), QStringLiteral("page-%1").arg(skip + pageSize));
    return jsonOf(answerObject);
}

FakeResponse FakeGoogleDrive::answer(const RecordedRequest &request)
{
    const QByteArray path = request.pathOnly();
    // Upload session URLs need no token; every other request must carry the accepted one.
    const bool session = path.startsWith("/upload/session/");
    if (auto early = before(request, !session))
        return *early;
    const QByteArray filesPath = "/drive/v3/files";
    const QByteArray uploadPath = "/upload/drive/v3/files";

    if (session) {
        const auto open = sessions_.find(path);
        if (open == sessions_.end())
            return FakeResponse::text("no session", 404);
        if (request.method == "DELETE") {
            sessions_.erase(open);
            ++cancelledSessions;
            return FakeResponse::empty(204);
        }
        const QByteArray range = request.header("content-range");
        // 308 means more is needed; its Range header names the last byte kept, e.g. "bytes=0-4"
        // after 5 bytes, and is left out when nothing was kept.
        auto incomplete = [&] {
            FakeResponse r = FakeResponse::empty(308);
            if (!open->received.isEmpty())
                r.withHeader("Range", "bytes=0-" + QByteArray::number(open->received.size() - 1));
            return r;
        };
        if (range != "bytes */" + QByteArray::number(open->size)) {
            qint64 first = 0, last = 0, total = 0;
            // Chunks must follow on exactly and keep the total announced when the session opened;
            // unlike the Graph fake, a mismatch here answers 400.
            if (!parseRange(range, first, last, total) || first != open->received.size()
                || last - first + 1 != request.body.size() || total != open->size) {
                faults.append(QStringLiteral("Content-Range out of step: ") + QString::fromLatin1(range));
                return FakeResponse::json(R"({"error":{"message":"Bad range."}})", 400);
            }
            open->received += request.body;
            // keepOfFirstChunk, when not negative, keeps only that many bytes of the first chunk
            // and then goes back to -1, so the client must resume from the Range the server
            // reports.
            if (keepOfFirstChunk >= 0 && first == 0)
                open->received.truncate(std::exchange(keepOfFirstChunk, -1));
        }
        if (open->received.size() < open->size)
            return incomplete();
        // A session for a known id replaces that file's content; if the file is gone, or the
        // session had no id, a new file is added.
        QString id = open->existingId;
        if (File *existing = byId(id)) {
            changeContent(*existing, open->received);
        } else {
            id = addFile(open->name, open->received, QDateTime::currentDateTimeUtc(), open->parent);
        }
        sessions_.erase(open);
        return jsonOf({{QStringLiteral("id"), id}});
    }

    if (path == filesPath && request.method == "GET")
        return list(request);
    if (path == filesPath && request.method == "POST") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (request.query != "fields=id" || body.value(QStringLiteral("name")) != QLatin1String("PELD Sync")
            || body.value(QStringLiteral("mimeType")) != QLatin1String("application/vnd.google-apps.folder")) {
            faults.append(QStringLiteral("folder creation"));
            return FakeResponse::text("bad folder", 400);
        }
        // beforeFolderMade runs once, before the folder exists, so a test can add a rival folder
        // in between.
        if (const std::function<void()> hook = std::exchange(beforeFolderMade, nullptr))
            hook();
        return jsonOf({{QStringLiteral("id"), addFolder(QStringLiteral("folder%1").arg(++nextId_))}});
    }
    if (path.startsWith(filesPath + '/')) {
        // A method or query not handled below on a known id falls through to the
        // unexpected-request fault.
        const QString id = QString::fromLatin1(path.mid(filesPath.size() + 1));
        File *file = byId(id);
        if (!file)
            return FakeResponse::json(R"({"error":{"message":"File not found."}})", 404);
        if (request.method == "GET" && request.query == "alt=media")
            return download(file->content);
        if (request.method == "GET" && request.query == "fields=version")
            return jsonOf({{QStringLiteral("version"), QString::number(file->version)}});
        if (request.method == "DELETE") {
            // Removes every entry with that id.
            files.removeIf([&](const File &f) { return f.id == id; });
            return FakeResponse::empty(204);
        }
    }
    if (path == uploadPath && request.method == "POST" && request.query == "uploadType=multipart&fields=id") {
        // The boundary is fixed, so the body must match byte for byte: the head with JSON
        // metadata, the middle separator, the content, and the closing marker.
        const QByteArray mark = "--peld_boundary_7d3f9a1c";
        const QByteArray head = mark + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
        const QByteArray middle = "\r\n" + mark + "\r\nContent-Type: application/octet-stream\r\n\r\n";
        const QByteArray tail = "\r\n" + mark + "--";
        const qsizetype split = request.body.indexOf(middle);
        if (request.header("content-type") != "multipart/related; boundary=peld_boundary_7d3f9a1c"
            || !request.body.startsWith(head) || split < 0 || !request.body.endsWith(tail)) {
            faults.append(QStringLiteral("multipart body"));
            return FakeResponse::text("bad multipart", 400);
        }
        const QJsonObject meta = QJsonDocument::fromJson(request.body.mid(head.size(), split - head.size())).object();
        // The first parent in the metadata becomes the file's parent.
        const QString parent = meta.value(QStringLiteral("parents")).toArray().at(0).toString();
        const QByteArray content =
            request.body.mid(split + middle.size(), request.body.size() - tail.size() - split - middle.size());
        FakeResponse stored = jsonOf({{QStringLiteral("id"), addFile(meta.value(QStringLiteral("name")).toString(),
                                                                     content, QDateTime::currentDateTimeUtc(), parent)}});
        // The file is stored first and only the reply is cut off, so the client sees a failure for
        // an upload that did happen.
        if (dropAnswersAfterStoring > 0) {
            --dropAnswersAfterStoring;
            stored.as(FakeResponse::Behaviour::dropMidBody);
        }
        return stored;
    }
    if (path == uploadPath && request.method == "POST" && request.query == "uploadType=resumable&fields=id") {
        const QJsonObject meta = QJsonDocument::fromJson(request.body).object();
        const QByteArray sessionPath = "/upload/session/" + QByteArray::number(++nextId_);
        // A new-file session has no existing id; its size comes from X-Upload-Content-Length, and
        // its Location is absolute on this server.
        sessions_.insert(sessionPath, {QString(), meta.value(QStringLiteral("name")).toString(),
                                       meta.value(QStringLiteral("parents")).toArray().at(0).toString(),
                                       request.header("x-upload-content-length").toLongLong(), {}});
        return FakeResponse::empty(200).withHeader("Location", base() + sessionPath);
    }
    if (path.startsWith(uploadPath + '/') && request.method == "PATCH") {
        const QString id = QString::fromLatin1(path.mid(uploadPath.size() + 1));
        File *file = byId(id);
        if (!file)
            return FakeResponse::json(R"({"error":{"message":"File not found."}})", 404);
        // A plain media update; when headRevisionId is asked for, the id of the file's last
        // revision is returned too.
        if (request.query == "uploadType=media&fields=id" || request.query == "uploadType=media&fields=id,headRevisionId") {
            changeContent(*file, request.body);
            QJsonObject written{{QStringLiteral("id"), id}};
            if (request.query.endsWith("headRevisionId"))
                written.insert(QStringLiteral("headRevisionId"), file->revisions.last().id);
            return jsonOf(written);
        }
        // A resumable update of a known file: the session keeps that file's id, name and parent.
        if (request.query == "uploadType=resumable&fields=id") {
            const QByteArray sessionPath = "/upload/session/" + QByteArray::number(++nextId_);
            sessions_.insert(sessionPath, {id, file->name, file->parent,
                                           request.header("x-upload-content-length").toLongLong(), {}});
            return FakeResponse::empty(200).withHeader("Location", base() + sessionPath);
        }
    }
    // Everything else is recorded as a fault and refused.
    faults.append(QStringLiteral("unexpected ") + QString::fromLatin1(request.method + ' ' + request.path));
    return FakeResponse::text("unexpected request", 400);
}

} // namespace peld::test
