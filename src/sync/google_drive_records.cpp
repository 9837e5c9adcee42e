// The records document on Google Drive, which several devices read and write: the check
// before each write, the revisions that show a write that came in between, and the one
// folder every device uses.
#include "sync/google_drive_client.h"

#include "core/errors.h"
#include "sync/sync_log.h"

#include <QJsonArray>

namespace peld {

namespace {

const QString recordsName = QStringLiteral("records.json");

// The "files" or "revisions" array of an answer; an answer that is not one raises.
QJsonArray listed(const HttpResponse &response, const QString &action, const QString &key)
{
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, action));
    bool parsed = false;
    const QJsonObject page = jsonObjectOf(response.body, &parsed);
    if (!parsed || !page.value(key).isArray())
        throw CloudError(action + QStringLiteral(" failed: Google Drive sent an unreadable listing."));
    return page.value(key).toArray();
}

QByteArray encoded(const QString &text) { return QUrl::toPercentEncoding(text); }

} // namespace

QCoro::Task<std::optional<GoogleDriveClient::Stamp>> GoogleDriveClient::stampOf(QString id)
{
    const HttpResponse response =
        co_await sender_.send({.url = fileUrl(id, "fields=version%2CheadRevisionId"), .followRedirects = true});
    if (response.status == 404)
        co_return std::nullopt;
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, QStringLiteral("Checking records.json")));
    const QJsonObject answer = jsonObjectOf(response.body);
    // Drive gives the number as a string of digits.
    const QJsonValue version = answer.value(QStringLiteral("version"));
    Stamp stamp;
    if (version.isString())
        stamp.version = version.toString();
    else if (version.isDouble())
        stamp.version = QString::number(version.toInteger());
    else
        throw CloudError(QStringLiteral("Checking records.json failed: Google Drive gave no version."));
    stamp.headRevision = answer.value(QStringLiteral("headRevisionId")).toString();
    co_return stamp;
}

QCoro::Task<QStringList> GoogleDriveClient::recordsFilesIn(QString folder)
{
    const QUrl url = filesUrl({{QStringLiteral("fields"), QStringLiteral("files(id)")},
                               {QStringLiteral("q"), QStringLiteral("name = '") + recordsName + QStringLiteral("' and '")
                                                         + folder + QStringLiteral("' in parents and trashed = false")}});
    const HttpResponse response = co_await sender_.send({.url = url, .followRedirects = true});
    QStringList ids;
    for (const QJsonValue &entry : listed(response, QStringLiteral("Checking records.json"), QStringLiteral("files"))) {
        const QString id = entry.toObject().value(QStringLiteral("id")).toString();
        if (isPlausibleId(id))
            ids.append(id);
    }
    co_return ids;
}

QCoro::Task<bool> GoogleDriveClient::recordsUnchanged()
{
    const RecordsRead read = *recordsRead_;
    // Two first syncs at once can each make a folder: the oldest is the one every device
    // uses, and a run that wrote into another reads again from that one.
    const std::optional<QString> oldest = co_await findFolder();
    if (oldest != (folderId_ ? folderId_ : read.folder))
        co_return false;
    if (read.id.isEmpty())
        co_return !oldest || (co_await recordsFilesIn(*oldest)).isEmpty();
    const std::optional<Stamp> now = co_await stampOf(read.id);
    co_return now && now->version == read.version;
}

QCoro::Task<QByteArray> GoogleDriveClient::contentOf(QUrl url, QString action)
{
    const HttpResponse response = co_await sender_.send({.url = url, .followRedirects = true});
    if (response.status != 200)
        throw CloudError(CloudSender::errorText(response, action));
    co_return response.body;
}

QCoro::Task<QList<QByteArray>> GoogleDriveClient::replacedRevisions(QString id, QString readRevision,
                                                                    QDateTime readModified, QString written)
{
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
        QByteArray query = "fields=nextPageToken%2Crevisions%28id%2CmodifiedTime%29&pageSize=1000";
        if (pageToken)
            query += "&pageToken=" + encoded(*pageToken);
        const HttpResponse response = co_await sender_.send(
            {.url = QUrl::fromEncoded(fileUrl(id).toEncoded() + "/revisions?" + query, QUrl::StrictMode),
             .followRedirects = true});
        for (const QJsonValue &value : listed(response, action, QStringLiteral("revisions"))) {
            const QJsonObject entry = value.toObject();
            const QString revision = entry.value(QStringLiteral("id")).toString();
            if (isPlausibleId(revision))
                revisions.append({revision, QDateTime::fromString(entry.value(QStringLiteral("modifiedTime")).toString(),
                                                                  Qt::ISODateWithMs)});
        }
        const QJsonValue next = jsonObjectOf(response.body).value(QStringLiteral("nextPageToken"));
        pageToken = next.isString() ? std::optional<QString>(next.toString()) : std::nullopt;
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
    const qsizetype read = readRevision.isEmpty() ? -1 : at(readRevision);
    QList<QByteArray> replaced;
    for (qsizetype i = 0; i < mine; ++i) {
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

QCoro::Task<QList<QByteArray>> GoogleDriveClient::otherRecordsBeside(QString folder, QString made)
{
    QList<QByteArray> others;
    for (const QString &id : co_await recordsFilesIn(folder)) {
        if (id != made)
            others.append(co_await contentOf(fileUrl(id, "alt=media"), QStringLiteral("Downloading records.json")));
    }
    co_return others;
}

QCoro::Task<bool> GoogleDriveClient::uploadText(QString text)
{
    // Drive offers no write on condition: the check comes just before the write, and the
    // file's revisions tell afterwards whether another device wrote in between.
    if (recordsRead_ && !(co_await recordsUnchanged()))
        co_return false;
    const std::optional<RecordsRead> read = std::exchange(recordsRead_, std::nullopt);
    // Only the records the run merged before this write are held by it.
    const bool straysMerged = strays_.merged;
    const QJsonObject answer = co_await putSmall(recordsName, text.toUtf8());
    if (straysMerged)
        co_await removeStrays();
    if (!read)
        co_return true;
    const QString id = answer.value(QStringLiteral("id")).toString();
    if (read->id.isEmpty() && folderId_)
        otherRecords_ += co_await otherRecordsBeside(*folderId_, id);
    else if (id == read->id)
        otherRecords_ += co_await replacedRevisions(id, read->headRevision, read->modified,
                                                    answer.value(QStringLiteral("headRevisionId")).toString());
    co_return true;
}

QCoro::Task<QList<QByteArray>> GoogleDriveClient::takeOtherRecords()
{
    if (!strays_.removals.isEmpty())
        strays_.merged = true;
    co_return std::exchange(otherRecords_, {});
}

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
        const StrayRemoval next = strays_.removals.first();
        co_await removeById(next.id, next.action);
        strays_.removals.removeFirst();
    }
    strays_.merged = false;
}

QCoro::Task<void> GoogleDriveClient::foldIntoOldest(QString oldest, QStringList strays)
{
    const auto eachFile = [this](QString folder, std::function<void(const QString &, const QString &)> take)
        -> QCoro::Task<void> {
        std::optional<QString> pageToken;
        do {
            const QJsonObject page = co_await filesPage(folder, pageToken);
            for (const QJsonValue &value : page.value(QStringLiteral("files")).toArray()) {
                const QString id = value.toObject().value(QStringLiteral("id")).toString();
                const QJsonValue name = value.toObject().value(QStringLiteral("name"));
                if (isPlausibleId(id) && name.isString())
                    take(id, name.toString());
            }
            const QJsonValue next = page.value(QStringLiteral("nextPageToken"));
            pageToken = next.isString() ? std::optional<QString>(next.toString()) : std::nullopt;
        } while (pageToken);
    };
    QSet<QString> held;
    co_await eachFile(oldest, [&held](const QString &, const QString &name) { held.insert(name); });
    // Moving a file loses nothing and happens at once; what is removed (the stray's records,
    // its copies of files the oldest holds, the folder itself) goes only once a records
    // write holding the stray's rows was accepted: until then a run that fails finds it
    // all again.
    strays_ = {};
    for (const QString &stray : strays) {
        QList<QPair<QString, QString>> inside;
        co_await eachFile(stray, [&inside](const QString &id, const QString &name) { inside.append({id, name}); });
        for (const auto &[id, name] : std::as_const(inside)) {
            const QString action = QStringLiteral("Tidying ") + name;
            if (name == recordsName) {
                // Merged by this run like the oldest folder's own.
                otherRecords_.append(co_await contentOf(fileUrl(id, "alt=media"), QStringLiteral("Downloading records.json")));
                strays_.removals.append({id, action});
            } else if (!held.contains(name)) {
                const HttpResponse moved = co_await sender_.send(
                    {.method = "PATCH",
                     .url = fileUrl(id, "addParents=" + encoded(oldest) + "&removeParents=" + encoded(stray) + "&fields=id"),
                     .body = "{}",
                     .contentType = "application/json; charset=UTF-8",
                     .followRedirects = true});
                if (moved.status != 200)
                    throw CloudError(CloudSender::errorText(moved, action));
                held.insert(name);
            } else {
                strays_.removals.append({id, action});
            }
        }
        strays_.removals.append({stray, QStringLiteral("Tidying the PELD Sync folder")});
    }
}

} // namespace peld
