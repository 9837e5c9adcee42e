#pragma once

#include "sync/cloud_sender.h"
#include "sync/cloud_storage.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>

#include <functional>

class QFile;

namespace peld {

// The file store of Google Drive: the files side by side in one "PELD Sync" folder in the
// root of My Drive, found through a name index built once per run (the newest file of a
// name counts; older ones of that name are removed at its next write).
class GoogleDriveClient final : public CloudStorage {
public:
    struct Addresses {
        QUrl api;    // Drive API base
        QUrl upload; // upload base
    };

    GoogleDriveClient(DeviceCodeAuth &auth, Delay &delay, Addresses addresses, HttpTimeouts timeouts = {});

    // The addresses of this build.
    static Addresses buildAddresses();

    void beginRun() override;
    QCoro::Task<QSet<QString>> listNames(QString folder) override;
    std::optional<qint64> listedSize(const QString &remotePath) const override;
    QCoro::Task<std::optional<QString>> downloadText() override;
    QCoro::Task<bool> uploadText(QString text) override;
    QCoro::Task<QList<QByteArray>> takeOtherRecords() override;
    QCoro::Task<bool> downloadFile(QString remotePath, QString localPath) override;
    QCoro::Task<void> uploadFile(QString remotePath, QString localFile, Progress progress) override;
    QCoro::Task<void> deleteFile(QString remotePath) override;

    static constexpr qint64 smallFileLimit = 3145728;
    static constexpr qint64 chunkBytes = 3145728;
    // Failed chunk answers in one upload before it gives up.
    static constexpr int maxChunkFailures = 4;
    // Times Drive may send an upload back to an earlier byte before it gives up.
    static constexpr int maxRestarts = 4;
    static constexpr char boundary[] = "peld_boundary_7d3f9a1c";

    // Whether a Drive id may be placed in an address or a query.
    static bool isPlausibleId(const QString &id);

private:
    struct Remote {
        QString id;
        QDateTime modifiedTime;
        std::optional<qint64> size; // unknown for a file this run wrote
    };
    using Index = QHash<QString, Remote>;

    QUrl filesUrl(const QList<QPair<QString, QString>> &query = {}) const;
    QUrl fileUrl(const QString &id, const QByteArray &query = {}) const;
    QUrl uploadUrl(const QByteArray &query) const;
    QUrl uploadFileUrl(const QString &id, const QByteArray &query) const;

    QCoro::Task<std::optional<QString>> findFolder();
    // Every "PELD Sync" folder in the root, the oldest first.
    QCoro::Task<QStringList> findFolders();
    // One page of the files in `folder`.
    QCoro::Task<QJsonObject> filesPage(QString folder, std::optional<QString> pageToken);
    // Gives `take` each file in `folder` with a usable id and a name, page by page.
    using TakeFile = std::function<void(const QString &id, const QString &name, const QJsonObject &entry)>;
    QCoro::Task<void> eachFileIn(QString folder, TakeFile take);
    // Another device's first sync may have made a second folder at the same time: what
    // only that one holds goes into the oldest, which every device uses, and it is removed.
    QCoro::Task<void> foldIntoOldest(QString oldest, QStringList strays);
    // Removes what the folding left for removal, in the order it was noted.
    QCoro::Task<void> removeStrays();
    QCoro::Task<void> removeById(QString id, QString action);
    QCoro::Task<QString> ensureFolder();
    QCoro::Task<Index> loadIndex();
    // Gives Drive's answer.
    QCoro::Task<QJsonObject> putSmall(QString name, QByteArray bytes);
    // Whether the drive's records are still those this run read: the same folder is the
    // oldest "PELD Sync", and its "records.json" is the one read at the version read, or
    // there still is none.
    QCoro::Task<bool> recordsUnchanged();
    // The version and head revision of a file; nothing when it is gone.
    struct Stamp {
        QString version;
        QString headRevision; // empty when Drive gives none
    };
    QCoro::Task<std::optional<Stamp>> stampOf(QString id);
    // The records documents other devices wrote into `id` after the revision this run read
    // and before `written`, this run's own.
    QCoro::Task<QList<QByteArray>> replacedRevisions(QString id, QString readRevision, QDateTime readModified,
                                                     QString written);
    // The ids of the files named "records.json" in `folder`.
    QCoro::Task<QStringList> recordsFilesIn(QString folder);
    // After this run made "records.json": the content of the others of that name another
    // device made in the same moment.
    QCoro::Task<QList<QByteArray>> otherRecordsBeside(QString folder, QString made);
    QCoro::Task<QByteArray> contentOf(QUrl url, QString action);
    void remember(const QString &name, const QJsonValue &id);
    QCoro::Task<void> removeExtras(QString name);
    QCoro::Task<void> cancelSession(QUrl session);
    QCoro::Task<HttpResponse> sessionPut(QUrl session, QByteArray chunk, QByteArray range);
    // A resumable upload of `size` bytes, into the file `knownId` or a new one: its address.
    QCoro::Task<QUrl> startSession(QString remotePath, QString knownId, qint64 size);
    // Sends the `size` bytes of `file` through the session, each time from where Drive says
    // it stands; Drive's answer.
    QCoro::Task<QJsonObject> sendInChunks(QUrl session, QFile &file, qint64 size, QString remotePath,
                                          Progress progress);

    CloudSender sender_;
    Addresses addresses_;
    std::optional<Index> nameIndex_;
    QHash<QString, QStringList> extras_;
    std::optional<QString> folderId_;
    // The "records.json" this run read: its folder (nothing: none was found), its id and
    // version (empty: there was none).
    struct RecordsRead {
        std::optional<QString> folder;
        QString id;
        std::optional<QString> version;
        QString headRevision;
        QDateTime modified;
    };
    std::optional<RecordsRead> recordsRead_;
    // Records documents the run has still to merge (`takeOtherRecords`).
    QList<QByteArray> otherRecords_;
    // What the folding of a second "PELD Sync" folder removes once its records are safe:
    // `merged` once the run took them to merge, so that the next accepted write holds them.
    struct StrayRemoval {
        QString id;
        QString action;
    };
    struct Strays {
        QList<StrayRemoval> removals;
        bool merged = false;
    };
    Strays strays_;
};

} // namespace peld
