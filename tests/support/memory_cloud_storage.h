#pragma once

#include "core/errors.h"
#include "sync/cloud_storage.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QMap>
#include <QStringList>

#include <optional>

namespace peld::test {

// A cloud file store in memory: remote path -> content. It writes every call to
// `calls` as "<operation> <path>", fails the first call whose text starts with
// `failAt` with a CloudError, and can hold a call until a future finishes.
class MemoryCloudStorage final : public CloudStorage {
public:
    QMap<QString, QByteArray> files;
    QStringList calls;
    QString failAt;          // e.g. "downloadFile photos/a.jpg" or "uploadText"
    QStringList vanished;    // listed, but gone by the time they are downloaded
    QList<qint64> sentSteps; // what uploadFile reports as sent, besides the total
    std::optional<QFuture<void>> gate; // when set, listNames waits for it

    static QString failureText() { return QStringLiteral("The drive did not answer."); }

    QCoro::Task<QSet<QString>> listNames(QString folder) override
    {
        note(QStringLiteral("listNames ") + folder);
        if (gate)
            co_await *gate;
        QSet<QString> names;
        const QString prefix = folder + u'/';
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.key().startsWith(prefix))
                names.insert(it.key().mid(prefix.size()));
        }
        co_return names;
    }
    QCoro::Task<std::optional<QString>> downloadText() override
    {
        note(QStringLiteral("downloadText"));
        const auto it = files.constFind(QStringLiteral("records.json"));
        co_return it == files.cend() ? std::nullopt : std::optional<QString>(QString::fromUtf8(*it));
    }
    QCoro::Task<bool> uploadText(QString text) override
    {
        note(QStringLiteral("uploadText"));
        files.insert(QStringLiteral("records.json"), text.toUtf8());
        co_return true;
    }
    QCoro::Task<bool> downloadFile(QString remotePath, QString localPath) override
    {
        note(QStringLiteral("downloadFile ") + remotePath);
        const auto it = files.constFind(remotePath);
        if (it == files.cend() || vanished.contains(remotePath))
            co_return false;
        QFile file(localPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(*it) != it->size())
            throw UserError(QStringLiteral("Could not write ") + localPath);
        co_return true;
    }
    QCoro::Task<void> uploadFile(QString remotePath, QString localFile, Progress progress) override
    {
        note(QStringLiteral("uploadFile ") + remotePath);
        QFile file(localFile);
        if (!file.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("Could not read ") + localFile);
        const QByteArray bytes = file.readAll();
        for (qint64 sent : std::as_const(sentSteps))
            progress(sent, bytes.size());
        progress(bytes.size(), bytes.size());
        files.insert(remotePath, bytes);
        co_return;
    }
    QCoro::Task<void> deleteFile(QString remotePath) override
    {
        note(QStringLiteral("deleteFile ") + remotePath);
        files.remove(remotePath);
        co_return;
    }

    // The calls of one operation, e.g. "deleteFile".
    QStringList callsOf(const QString &operation) const
    {
        QStringList found;
        for (const QString &call : calls) {
            if (call == operation || call.startsWith(operation + u' '))
                found.append(call);
        }
        return found;
    }

private:
    void note(const QString &call)
    {
        calls.append(call);
        if (!failAt.isEmpty() && call.startsWith(failAt)) {
            failAt.clear();
            throw CloudError(failureText());
        }
    }
};

} // namespace peld::test
