#include "records/document_service.h"

#include "core/app_paths.h"
#include "core/background.h"
#include "store/vehicle_repository.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>

namespace peld {

const QStringList &DocumentService::documentExtensions()
{
    static const QStringList extensions{
        QStringLiteral(".pdf"),  QStringLiteral(".doc"),  QStringLiteral(".docx"), QStringLiteral(".xls"),
        QStringLiteral(".xlsx"), QStringLiteral(".odt"),  QStringLiteral(".ods"),  QStringLiteral(".txt"),
        QStringLiteral(".rtf"),  QStringLiteral(".csv"),  QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
        QStringLiteral(".png"),  QStringLiteral(".webp"), QStringLiteral(".gif"),  QStringLiteral(".bmp"),
        QStringLiteral(".heic"), QStringLiteral(".tif"),  QStringLiteral(".tiff"),
    };
    return extensions;
}

DocumentService::DocumentService(VehicleRepository &repository, QString folder, FileStore::Copy copy)
    : repository_(repository), files_(std::move(folder), documentExtensions(), std::move(copy))
{
}

QCoro::Task<std::unique_ptr<DocumentService>> DocumentService::create(VehicleRepository &repository,
                                                                      const AppPaths &paths)
{
    co_return co_await createIn(repository, QDir(paths.documents()).filePath(QStringLiteral("tessaly_documents")));
}

QCoro::Task<std::unique_ptr<DocumentService>> DocumentService::createIn(VehicleRepository &repository,
                                                                        const QString &folder, FileStore::Copy copy)
{
    co_await FileStore::makeFolder(folder);
    std::unique_ptr<DocumentService> service(new DocumentService(repository, folder, std::move(copy)));
    co_await service->clearLeftovers();
    co_return service;
}

QCoro::Task<ImportOutcome> DocumentService::addOne(QString vehicleId, QString source, QString category,
                                                  std::optional<QString> title, std::shared_ptr<CopyProgress> progress)
{
    if (std::optional<ImportOutcome> refused = FileStore::refusal(source, documentExtensions()))
        co_return *refused;
    const QString sourceName = FileStore::lastComponent(source);
    const QString extension = FileStore::extensionOf(sourceName);
    const QString storedName = FileStore::newStoredName(extension);
    const QString documentTitle = title && !title->trimmed().isEmpty()
                                      ? title->trimmed()
                                      : sourceName.left(sourceName.size() - extension.size());
    VehicleRepository &repository = repository_;
    co_return co_await files_.store(
        source, storedName, [&repository, vehicleId, storedName, sourceName, documentTitle, category](qint64 size) {
            return repository.addDocument(vehicleId, storedName, sourceName, documentTitle, category, size);
        },
        std::move(progress));
}

QCoro::Task<void> DocumentService::clearLeftovers()
{
    try {
        co_await files_.clearLeftovers([&repository = repository_] { return repository.documentFileNames(); });
    } catch (const std::exception &) {
        // Tried again before the next add.
    }
}

QCoro::Task<ImportResult> DocumentService::addFiles(QString vehicleId, QStringList paths, QString category,
                                                    std::optional<QString> title,
                                                    std::shared_ptr<CopyProgress> progress)
{
    ImportResult result;
    if (paths.isEmpty())
        co_return result;
    if (!progress)
        progress = std::make_shared<CopyProgress>();
    co_await clearLeftovers();
    co_await runInBackground([paths, progress] { FileStore::countSizes(paths, documentExtensions(), *progress); });
    // A title names a single document only.
    const std::optional<QString> onlyTitle = paths.size() == 1 ? title : std::nullopt;
    for (qsizetype i = 0; i < paths.size(); ++i)
        result.count(co_await addOne(vehicleId, paths.at(i), category, onlyTitle, progress));
    co_return result;
}

QCoro::Task<void> DocumentService::deleteDocument(VehicleDocument document)
{
    co_await repository_.deleteDocument(document.id);
    if (const std::optional<QString> file = fileFor(document))
        FileStore::removeQuietly(*file);
}

} // namespace peld
