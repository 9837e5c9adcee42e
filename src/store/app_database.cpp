#include "store/app_database.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <mutex>

namespace peld {

namespace {

// Once per process, before the first live connection: the engine's temporary files go
// to the platform's temporary folder.
void useTemporaryFolderOnce(const QString &folder)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(folder).toUtf8().constData());
    });
}

} // namespace

QString AppDatabase::liveFileName() { return QStringLiteral("tessaly.sqlite"); }

QString AppDatabase::liveFilePath(const AppPaths &paths)
{
    return QDir(QDir(paths.documents()).absolutePath()).filePath(liveFileName());
}

AppDatabase::AppDatabase(const AppPaths &paths, const Clock &clock, QObject *parent)
    : AppDatabase(paths, SchemaMigration::standard(clock), parent)
{
}

AppDatabase::AppDatabase(const AppPaths &paths, SchemaMigration migration, QObject *parent)
    : AppDatabase((useTemporaryFolderOnce(paths.temp()), liveFilePath(paths)), std::move(migration), parent)
{
}

AppDatabase::AppDatabase(QString file, SchemaMigration migration, QObject *parent) : QObject(parent)
{
    worker_ = std::make_unique<DatabaseWorker>(
        QFileInfo(file).absoluteFilePath(), std::move(migration), [this](const QSet<QString> &tables) {
            QMetaObject::invokeMethod(this, [this, tables] { announce(tables); }, Qt::QueuedConnection);
        });
}

std::unique_ptr<AppDatabase> AppDatabase::sampleAt(const QString &file, const Clock &clock)
{
    return sampleAt(file, SchemaMigration::standard(clock));
}

std::unique_ptr<AppDatabase> AppDatabase::sampleAt(const QString &file, SchemaMigration migration)
{
    return std::unique_ptr<AppDatabase>(new AppDatabase(file, std::move(migration), nullptr));
}

AppDatabase::~AppDatabase()
{
    detachWatches();
    closed_ = true;
    // Joins the worker: no work of this database runs after this point.
    worker_.reset();
}

QList<const TableBase *> AppDatabase::allSchemaEntities() const
{
    return {&vehicles_, &serviceRecords_, &vehiclePhotos_, &fuelRecords_, &vehicleDocuments_,
            &breakdownCovers_, &garages_, &storageLocations_, &insurancePolicyRecords_};
}

QFuture<QList<SqlRow>> AppDatabase::rawSelect(QString sql, QList<SqlValue> args)
{
    return run([sql = std::move(sql), args = std::move(args)](Session &s) { return s.rawSelect(sql, args); });
}

QFuture<int> AppDatabase::execute(QString sql, QList<SqlValue> args, QSet<QString> writes)
{
    return run([sql = std::move(sql), args = std::move(args), writes = std::move(writes)](Session &s) {
        return s.execute(sql, args, writes);
    });
}

QFuture<void> AppDatabase::batch(Batch batch)
{
    return transaction([batch = std::move(batch)](Session &s) { batch.run(s); });
}

QFuture<void> AppDatabase::close()
{
    detachWatches();
    closed_ = true;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    worker_->stop([promise] { promise->finish(); });
    return future;
}

QFuture<void> AppDatabase::replaceWithEmpty()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QSet<QString> tables;
    for (const TableBase *table : allSchemaEntities())
        tables.insert(table->entityName());
    worker_->replaceWithEmpty([this, promise, tables](std::exception_ptr failure) {
        QMetaObject::invokeMethod(this, [this, tables] { announce(tables); }, Qt::QueuedConnection);
        if (failure)
            promise->setException(failure);
        promise->finish();
    });
    return future;
}

quint64 AppDatabase::registerWatch(WatchBase *watch)
{
    const quint64 id = nextWatchId_++;
    watches_.insert(id, watch);
    return id;
}

void AppDatabase::unregisterWatch(quint64 id) { watches_.remove(id); }

void AppDatabase::announce(const QSet<QString> &tables)
{
    Q_EMIT tablesChanged(tables);
    // A listener may destroy watches meanwhile: look each one up again.
    const QList<quint64> ids = watches_.keys();
    for (const quint64 id : ids) {
        WatchBase *watch = watches_.value(id);
        if (watch && watch->tables().intersects(tables))
            watch->invalidate();
    }
}

void AppDatabase::detachWatches()
{
    for (WatchBase *watch : std::as_const(watches_))
        watch->detach();
    watches_.clear();
}

QString AppDatabase::errorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace peld
