#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace peld {

// The remote file area of one cloud drive. Remote paths are "records.json",
// "photos/<file name>" and "documents/<file name>". Failed requests raise CloudError;
// a missing or refused sign-in raises CloudAuthError.
class CloudStorage {
public:
    // Bytes sent so far and the total size.
    using Progress = std::function<void(qint64, qint64)>;

    virtual ~CloudStorage() = default;

    // Called at the start of every sync run and removal: drops what an earlier run cached.
    virtual void beginRun() {}
    // The names directly inside "photos" or "documents", without the folder; empty when
    // the folder does not exist.
    virtual QCoro::Task<QSet<QString>> listNames(QString folder) = 0;
    // The size of a remote file as the last listing of this run gave it; nothing when it
    // was not listed with one.
    virtual std::optional<qint64> listedSize(const QString &remotePath) const
    {
        Q_UNUSED(remotePath);
        return std::nullopt;
    }
    // The remote "records.json" (malformed UTF-8 replaced), or nothing when there is none.
    // Notes which copy it read, until the next `beginRun`.
    virtual QCoro::Task<std::optional<QString>> downloadText() = 0;
    // Writes `text` as the remote "records.json", but only over the copy `downloadText`
    // read in this run (when it read none: only while there still is none); false, with
    // nothing written, when another device has written it since. Without a reading in
    // this run it writes whatever is there.
    virtual QCoro::Task<bool> uploadText(QString text) = 0;
    // Records documents besides the one `downloadText` gave that the run must merge too,
    // each given once: after `downloadText`, copies left in a place the drive no longer
    // uses; after an accepted `uploadText`, the copies other devices wrote between this
    // run's reading and its write, which that write replaced. While any come after the
    // write, the run merges them and writes again.
    virtual QCoro::Task<QList<QByteArray>> takeOtherRecords() { co_return {}; }
    // Writes the remote file to `localPath` through "<localPath>.part"; false when the
    // remote file does not exist. A failure leaves no ".part" file.
    virtual QCoro::Task<bool> downloadFile(QString remotePath, QString localPath) = 0;
    // Uploads `localFile` as `remotePath`, replacing any earlier file.
    virtual QCoro::Task<void> uploadFile(QString remotePath, QString localFile, Progress progress) = 0;
    // Removes the remote file; one that does not exist counts as removed.
    virtual QCoro::Task<void> deleteFile(QString remotePath) = 0;
};

} // namespace peld
