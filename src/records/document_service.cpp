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

DocumentService::DocumentService(VehicleRepository &repository, QString folder)
    : repository_(repository), files_(std::move(folder))
{
}

QCoro::Task<std::unique_ptr<DocumentService>> DocumentService::create(VehicleRepository &repository,
                                                                      const AppPaths &paths)
{
    co_return co_await createIn(repository, QDir(paths.documents()).filePath(QStringLiteral("tessaly_documents")));
}

QCoro::Task<std::unique_ptr<DocumentService>> DocumentService::createIn(VehicleRepository &repository,
                                                                        const QString &folder)
{
    co_await FileStore::makeFolder(folder);
    co_return std::unique_ptr<DocumentService>(new DocumentService(repository, folder));
}

QCoro::Task<bool> DocumentService::addOne(QString vehicleId, QString source, QString category,
                                          std::optional<QString> title)
{
    const QString sourceName = FileStore::lastComponent(source);
    const QString extension = FileStore::extensionOf(sourceName);
    if (!documentExtensions().contains(extension) || !QFileInfo(source).isFile())
        co_return false;
    const QString storedName = FileStore::newStoredName(extension);
    const QString target = *files_.fileFor(storedName);
    const QString documentTitle = title && !title->trimmed().isEmpty()
                                      ? title->trimmed()
                                      : sourceName.left(sourceName.size() - extension.size());
    bool stored = false;
    try {
        co_await runInBackground([source, target] { FileStore::copyInto(source, target); });
        const qint64 size = QFileInfo(target).size();
        co_await repository_.addDocument(vehicleId, storedName, sourceName, documentTitle, category, size);
        stored = true;
    } catch (const std::exception &) {
        FileStore::removeQuietly(target);
    }
    co_return stored;
}

QCoro::Task<ImportResult> DocumentService::addFiles(QString vehicleId, QStringList paths, QString category,
                                                    std::optional<QString> title)
{
    ImportResult result;
    // A title names a single document only.
    const std::optional<QString> onlyTitle = paths.size() == 1 ? title : std::nullopt;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const bool added = co_await addOne(vehicleId, paths.at(i), category, onlyTitle);
        ++(added ? result.added : result.skipped);
    }
    co_return result;
}

QCoro::Task<void> DocumentService::deleteDocument(VehicleDocument document)
{
    co_await repository_.deleteDocument(document.id);
    if (const std::optional<QString> file = fileFor(document))
        FileStore::removeQuietly(*file);
}

} // namespace peld
