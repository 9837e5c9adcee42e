#pragma once

#include "store/insurance_due.h"
#include "sync/merge_copy_list.h"
#include "sync/sync_document.h"
#include "sync/sync_service.h"
#include "sync/sync_summary.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace peld {

class AppDatabase;
class BundleReader;
class Session;
template <typename R>
class Table;

// Everything a merge's transaction needs, handed to the database worker whole: the
// document's rows, the bundle they came with, and what the merge makes of them.
struct MergeJob {
    // One kind of stored file (photos or documents) while the merge runs.
    struct FileKind {
        FileKind(QString folder, const QStringList &extensions, QString (*entryName)(const QString &),
                 bool picturesOnly);

        QString folder;
        const QStringList *extensions;
        QString (*entryName)(const QString &);
        bool picturesOnly; // a file brought in must be a picture of its kind
        QSet<QString> localNames;
        QSet<QString> deletedHere;   // ids of the rows deleted on this device
        QStringList pendingRemovals; // deleted after the commit
        MergeCopyList copies;        // the names this merge copied in
        int missing = 0;             // live rows whose file the bundle lacks
        int notPictures = 0;         // rows refused because their file is not a picture
        int lostNotPictures = 0;     // lost files not put back: the bundle's is not a picture
    };

    struct Outcome {
        QList<TableSummary> tables;
        int filesCopied = 0;
        int filesRestored = 0; // of those, files this device had lost under rows it already had
        QStringList photoRemovals;
        QStringList documentRemovals;
    };

    MergeJob(const AppDatabase &database, std::shared_ptr<const SyncDocument> document,
             std::shared_ptr<BundleReader> bundle, const SyncService::Folders &folders);

    const AppDatabase *database;
    std::shared_ptr<const SyncDocument> document;
    std::shared_ptr<BundleReader> bundle;
    FileKind photos;
    FileKind documents;
    WriteTime at;
    // The safety copy: the document of the local rows as they are before the merge, with
    // these reference lists and export time, written under this folder and name.
    ReferenceEntryTexts lists;
    QDateTime exportedAt;
    QString backupFolder;
    QString backupBase;
    std::optional<QString> backupPath;
    SyncService::SafetyCopy safetyCopy = SyncService::SafetyCopy::optional;
    std::function<void(const QString &)> afterFileCopied;
    Outcome outcome;

    // The whole merge of the rows, on the worker as one transaction; the files brought
    // in for rows that were undone go with them.
    static QCoro::Task<void> runOn(AppDatabase &database, std::shared_ptr<MergeJob> job);

    // What the merge of rows came to, before the files it removes and the lists it merges.
    SyncSummary summary() const;

private:
    void run(Session &session);
    // After the transaction, committed or undone.
    void clearCopies(Session &session);

    bool bundleHolds(const FileKind &kind, const QString &name) const;
    // Whether the kind's folder holds a whole copy of `name`: one that is there and not
    // shorter than the bundle's.
    bool presentHere(const FileKind &kind, const QString &name) const;
    bool copyIn(const QString &name, FileKind &kind);
    template <typename R>
    bool acceptFile(const R &row, FileKind &kind, const QSet<QString> &knownVehicles) const;
    template <typename R>
    bool fileStep(const R &row, FileKind &kind);
    template <typename R>
    void restoreLostFiles(Session &session, const Table<R> &table, FileKind &kind);
    template <typename R, typename Accept, typename BeforeWrite>
    void mergeTable(Session &session, const Table<R> &table, const std::vector<R> &incoming,
                    const std::vector<R> &local, const QString &label, Accept accept, BeforeWrite beforeWrite);
};

} // namespace peld
