// What the fake drives do for several devices at once: holding an answer while another
// device syncs, and on Google Drive the revisions of a file, moves between folders and the
// head revision beside the version.
#include "support/fake_cloud_peers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace peld::test {

namespace {

FakeResponse jsonAnswer(const QJsonObject &object)
{
    return FakeResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

FakeResponse FakeDriveBase::holding(const RecordedRequest &request, FakeResponse response)
{
    // A read that finds no records counts as one.
    const bool read = readsRecords(request);
    if (read || (response.status == 200 && checksRecords(request))) {
        if (const std::function<void()> held = std::exchange(read ? afterRecordsRead : afterRecordsChecked, nullptr))
            held();
    }
    if ((response.status == 200 || response.status == 201) && writesRecords(request)) {
        if (const std::function<void()> held = std::exchange(afterRecordsWritten, nullptr))
            held();
    }
    return response;
}

void FakeDriveBase::beforeAnswering(const QByteArray &method, const QByteArray &pathPrefix, std::function<void()> act)
{
    hold_ = Hold{method, pathPrefix, std::move(act)};
}

void FakeDriveBase::arriving(const RecordedRequest &request)
{
    if (hold_ && hold_->method == request.method && request.path.startsWith(hold_->prefix))
        std::exchange(hold_, std::nullopt)->act();
}

bool FakeGraphDrive::writesRecords(const RecordedRequest &request) const
{
    return request.method == "PUT" && request.pathOnly() == "/v1.0/me/drive/special/approot:/records.json:/content";
}

bool FakeGoogleDrive::writesRecords(const RecordedRequest &request) const
{
    const QByteArray upload = "/upload/drive/v3/files";
    if (request.method == "POST" && request.pathOnly() == upload)
        return request.body.contains(R"("name":"records.json")");
    if (request.method != "PATCH" || !request.pathOnly().startsWith(upload + '/'))
        return false;
    const File *file = byIdConst(QString::fromLatin1(request.pathOnly().mid(upload.size() + 1)));
    return file && file->name == QLatin1String("records.json");
}

bool FakeGraphDrive::readsRecords(const RecordedRequest &request) const
{
    // The lookup that gives the records' eTag and download link, or finds none.
    return request.method == "GET" && request.pathOnly() == "/v1.0/me/drive/special/approot:/records.json:";
}

const FakeGoogleDrive::File *FakeGoogleDrive::byIdConst(const QString &id) const
{
    for (const File &file : files) {
        if (file.id == id)
            return &file;
    }
    return nullptr;
}

bool FakeGoogleDrive::readsRecords(const RecordedRequest &request) const
{
    const QByteArray prefix = "/drive/v3/files/";
    if (request.method != "GET" || request.query != "alt=media" || !request.pathOnly().startsWith(prefix))
        return false;
    const File *file = byIdConst(QString::fromLatin1(request.pathOnly().mid(prefix.size())));
    return file && file->name == QLatin1String("records.json");
}

bool FakeGoogleDrive::checksRecords(const RecordedRequest &request) const
{
    // The version of the records, or whether there are any yet.
    return request.method == "GET"
           && (request.query.startsWith("fields=version") || request.query.startsWith("fields=files%28id%29&q=name"));
}

int FakeGoogleDrive::folderCount() const
{
    int count = 0;
    for (const File &file : files)
        count += file.folder && file.name == QLatin1String("PELD Sync") && file.parent == QLatin1String("root");
    return count;
}

void FakeGoogleDrive::changeContent(File &file, const QByteArray &content)
{
    file.content = content;
    file.modified = QDateTime::currentDateTimeUtc();
    ++file.version;
    file.revisions.append({QStringLiteral("rev%1").arg(++nextId_), content, file.modified});
}

std::optional<FakeResponse> FakeGoogleDrive::answerShared(const RecordedRequest &request)
{
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral("/drive/v3/files/([A-Za-z0-9_-]+)(/revisions(/([A-Za-z0-9_-]+))?)?")));
    const auto match = address.match(QString::fromLatin1(request.pathOnly()));
    if (!match.hasMatch())
        return std::nullopt;
    const bool revisions = !match.captured(2).isEmpty();
    const bool wantsStamp = request.method == "GET" && request.query == "fields=version%2CheadRevisionId";
    const bool moves = request.method == "PATCH" && request.query.startsWith("addParents=");
    if (!revisions && !wantsStamp && !moves)
        return std::nullopt;
    if (auto early = before(request, true))
        return *early;
    File *file = byId(match.captured(1));
    if (!file)
        return FakeResponse::json(R"({"error":{"message":"File not found."}})", 404);

    if (wantsStamp) {
        QJsonObject stamp{{QStringLiteral("version"), QString::number(file->version)}};
        if (!file->revisions.isEmpty())
            stamp.insert(QStringLiteral("headRevisionId"), file->revisions.last().id);
        return jsonAnswer(stamp);
    }
    if (moves) {
        const QUrlQuery query(QString::fromLatin1(request.query));
        const QString to = query.queryItemValue(QStringLiteral("addParents"));
        const QString from = query.queryItemValue(QStringLiteral("removeParents"));
        if (from != file->parent || to.isEmpty() || query.queryItemValue(QStringLiteral("fields")) != QLatin1String("id")) {
            faults.append(QStringLiteral("move ") + QString::fromLatin1(request.query));
            return FakeResponse::json(R"({"error":{"message":"Bad move."}})", 400);
        }
        file->parent = to;
        return jsonAnswer({{QStringLiteral("id"), file->id}});
    }
    if (request.method != "GET") {
        faults.append(QStringLiteral("revisions ") + QString::fromLatin1(request.method));
        return FakeResponse::text("unexpected request", 405);
    }
    const QString revision = match.captured(4);
    if (revision.isEmpty()) {
        if (request.query != "fields=nextPageToken%2Crevisions%28id%2CmodifiedTime%29&pageSize=1000")
            faults.append(QStringLiteral("revisions query ") + QString::fromLatin1(request.query));
        QJsonArray listed;
        for (const File::Revision &kept : std::as_const(file->revisions))
            listed.append(QJsonObject{{QStringLiteral("id"), kept.id},
                                      {QStringLiteral("modifiedTime"), kept.modified.toString(Qt::ISODateWithMs)}});
        return jsonAnswer({{QStringLiteral("revisions"), listed}});
    }
    for (const File::Revision &kept : std::as_const(file->revisions)) {
        if (kept.id == revision && request.query == "alt=media")
            return download(kept.content);
    }
    return FakeResponse::json(R"({"error":{"message":"Revision not found."}})", 404);
}

} // namespace peld::test
