#pragma once

#include "sync/cloud_sender.h"
#include "sync/cloud_storage.h"

#include <QHash>

namespace peld {

// The file store of OneDrive: the application's own folder ("approot") through Microsoft
// Graph. It caches nothing between requests.
class OneDriveClient final : public CloudStorage {
public:
    // `graphBase` is the Graph address of this build, or a test's.
    OneDriveClient(DeviceCodeAuth &auth, Delay &delay, QUrl graphBase, HttpTimeouts timeouts = {});

    void beginRun() override
    {
        recordsRead_.reset();
        listedSizes_.clear();
    }
    QCoro::Task<QSet<QString>> listNames(QString folder) override;
    std::optional<qint64> listedSize(const QString &remotePath) const override;
    QCoro::Task<std::optional<QString>> downloadText() override;
    QCoro::Task<bool> uploadText(QString text) override;
    QCoro::Task<bool> downloadFile(QString remotePath, QString localPath) override;
    QCoro::Task<void> uploadFile(QString remotePath, QString localFile, Progress progress) override;
    QCoro::Task<void> deleteFile(QString remotePath) override;

    static constexpr qint64 smallFileLimit = 3145728;
    static constexpr qint64 chunkBytes = 3276800;

private:
    // Where an item's bytes are fetched from, and how many the item holds when it says.
    struct Download {
        QUrl link;
        std::optional<qint64> size;
        QByteArray eTag;
    };

    QUrl itemUrl(const QString &remotePath, const QString &suffix = {}) const;
    QCoro::Task<std::optional<Download>> download(QString remotePath);
    QCoro::Task<void> putSmall(QString remotePath, QByteArray bytes);
    bool onGraph(const QUrl &url) const;

    CloudSender sender_;
    QUrl graphBase_;
    // The "records.json" this run read, so that the run's write goes only over that copy.
    struct RecordsRead {
        bool existed = false;
        QByteArray eTag; // empty when the drive named none
    };
    std::optional<RecordsRead> recordsRead_;
    // The sizes this run's listings gave, by remote path.
    QHash<QString, qint64> listedSizes_;
};

} // namespace peld
