#pragma once

#include "records/file_store.h"
#include "records/import_result.h"
#include "store/vehicle_document.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace peld {

class AppPaths;
class VehicleRepository;

// The folder of vehicle documents: one record plus one file named by a new UUID each.
class DocumentService {
public:
    // The nineteen extensions a document may have, in the order the file dialog offers them.
    static const QStringList &documentExtensions();

    // "tessaly_documents" in the documents folder, created when missing.
    static QCoro::Task<std::unique_ptr<DocumentService>> create(VehicleRepository &repository, const AppPaths &paths);
    // A store over `folder` (created when missing); `copy` replaces the real copy in tests.
    static QCoro::Task<std::unique_ptr<DocumentService>> createIn(VehicleRepository &repository, const QString &folder,
                                                                  FileStore::Copy copy = {});

    const QString &folder() const { return files_.folder(); }
    VehicleRepository &repository() const { return repository_; }

    // Copies the files into the folder one after another and records each with
    // `category`; `title` is used only for a single file. A file is skipped when its
    // extension is not a document's, it is gone, it is a link, or copying or recording
    // it fails; the result says how many for each reason. First removes what an import
    // stopped part-way left in the folder.
    // `progress`, when given, counts the bytes copied and stops the import when cancelled
    // (the files not yet copied then fail with FileStore::cancelledText()).
    QCoro::Task<ImportResult> addFiles(QString vehicleId, QStringList paths,
                                       QString category = QStringLiteral("Other"),
                                       std::optional<QString> title = std::nullopt,
                                       std::shared_ptr<CopyProgress> progress = {});
    // Deletes the record, then its file (a failure to delete the file is ignored).
    QCoro::Task<void> deleteDocument(VehicleDocument document);
    // The document's file, or nothing when its stored name is not safe.
    std::optional<QString> fileFor(const VehicleDocument &document) const { return files_.fileFor(document.fileName); }

private:
    // What a stopped copy or add left behind; a failure is passed over.
    QCoro::Task<void> clearLeftovers();
    DocumentService(VehicleRepository &repository, QString folder, FileStore::Copy copy);
    // One file into the folder and the records.
    QCoro::Task<ImportOutcome> addOne(QString vehicleId, QString source, QString category,
                                      std::optional<QString> title, std::shared_ptr<CopyProgress> progress);

    VehicleRepository &repository_;
    FileStore files_;
};

} // namespace peld
