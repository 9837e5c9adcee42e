#pragma once

#include "core/app_paths.h"
#include "store/batch.h"
#include "store/breakdown_cover.h"
#include "store/database_worker.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/live_list.h"
#include "store/query.h"
#include "store/schema_migration.h"
#include "store/service_record.h"
#include "store/session.h"
#include "store/sql_row.h"
#include "store/storage_location.h"
#include "store/table.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"
#include "store/watch.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QSet>

#include <memory>
#include <type_traits>
#include <vector>

namespace peld {

// The owner's records: one SQLite file worked on one dedicated worker thread. Every
// operation returns at once; its statements run on the worker one at a time, in the order
// they were issued, and the result comes back as a QFuture. The first statement opens the
// file and runs the schema step (see DatabaseWorker); a failure there reaches whoever
// issued it.
//
// Every committed write announces the tables it changed (`tablesChanged`, on this
// object's thread); watches that read one of them run again.
class AppDatabase : public QObject {
    Q_OBJECT

public:
    static constexpr int schemaVersion = currentSchemaVersion;

    // "tessaly.sqlite": the live database's file name.
    static QString liveFileName();
    // The live database's file in the documents folder: the file the live database opens.
    static QString liveFilePath(const AppPaths &paths);

    // The live database. The first one made in the process first points the engine's
    // temporary files at `paths.temp()`. With a clock: the standard schema step, `clock`
    // stamping what an upgrade makes (it must outlive the database).
    AppDatabase(const AppPaths &paths, const Clock &clock, QObject *parent = nullptr);
    AppDatabase(const AppPaths &paths, SchemaMigration migration, QObject *parent = nullptr);
    // A second, independent database over `file`, on a worker of its own.
    static std::unique_ptr<AppDatabase> sampleAt(const QString &file, const Clock &clock);
    static std::unique_ptr<AppDatabase> sampleAt(const QString &file, SchemaMigration migration);
    // Finishes the work already issued and closes the connection.
    ~AppDatabase() override;

    const QString &filePath() const { return worker_->filePath(); }
    bool isClosed() const { return closed_; }

    // --- the nine table objects -------------------------------------------------------

    const Table<Vehicle> &vehicles() const { return vehicles_; }
    const Table<ServiceRecord> &serviceRecords() const { return serviceRecords_; }
    const Table<VehiclePhoto> &vehiclePhotos() const { return vehiclePhotos_; }
    const Table<FuelRecord> &fuelRecords() const { return fuelRecords_; }
    const Table<VehicleDocument> &vehicleDocuments() const { return vehicleDocuments_; }
    const Table<BreakdownCover> &breakdownCovers() const { return breakdownCovers_; }
    const Table<Garage> &garages() const { return garages_; }
    const Table<StorageLocation> &storageLocations() const { return storageLocations_; }
    const Table<InsurancePolicyRecord> &insurancePolicyRecords() const { return insurancePolicyRecords_; }
    // The nine in creation order.
    QList<const TableBase *> allSchemaEntities() const;

    // --- running work on the worker ---------------------------------------------------

    // Runs `work(session)` on the worker; the future gives its result or its exception.
    template <typename F>
    auto run(F work) -> QFuture<std::invoke_result_t<F, Session &>>
    {
        return runWork<std::invoke_result_t<F, Session &>>(std::move(work));
    }
    // The same, written once per result type rather than once per piece of work.
    template <typename T>
    QFuture<T> runWork(std::function<T(Session &)> work)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        worker_->post(
            [worker = worker_.get(), promise, work = std::move(work)](Session &session) mutable {
                if constexpr (std::is_void_v<T>)
                    work(session);
                else
                    promise->addResult(work(session));
                worker->announceChanges(session);
                promise->finish();
            },
            [promise](std::exception_ptr error) {
                promise->setException(error);
                promise->finish();
            });
        return future;
    }

    // Runs `body(session)` atomically on the worker, with nothing of other callers in
    // between: when it throws nothing of it stays, and the future gives the exception. The
    // tables it changed are announced once, when it ends.
    template <typename F>
    auto transaction(F body)
    {
        return run([body = std::move(body)](Session &session) mutable { return session.transaction(body); });
    }

    // --- typed statements -------------------------------------------------------------

    template <typename R>
    QFuture<std::vector<R>> select(const Table<R> &table, std::type_identity_t<Query<R>> query = {})
    {
        return run([table, query = std::move(query)](Session &s) { return s.select(table, query); });
    }

    // A live select owned by `owner`: the whole ordered result, again after every write
    // to the table.
    // After a write of a few rows it reads only those rows again and delivers its changes
    // with the list (Watch::changes).
    template <typename R>
    Watch<std::vector<R>> *watch(QObject *owner, const Table<R> &table, std::type_identity_t<Query<R>> query = {})
    {
        auto list = std::make_shared<LiveList<R>>(table, std::move(query));
        return startWatch<std::vector<R>>(owner, {table.entityName()}, [list](Session &s) { return list->read(s); });
    }

    // A live query of any result, computed by `query` on the worker, that runs again after
    // every write to one of `tables`.
    template <typename T>
    Watch<T> *watchQuery(QObject *owner, QSet<QString> tables, std::function<T(Session &)> query)
    {
        return startWatch<T>(owner, std::move(tables),
                             [query = std::move(query)](Session &s) { return WatchResult<T>{query(s), {}, 0, 0}; });
    }

    // Inserts a whole record (its null fields left out) or a companion.
    template <typename R, typename W>
    QFuture<void> insert(const Table<R> &table, W what)
    {
        return run([table, what = std::move(what)](Session &s) { s.insert(table, what); });
    }

    // Inserts, or on a clash of `id` sets the columns of the column map.
    template <typename R, typename W>
    QFuture<void> insertOrUpdate(const Table<R> &table, W what)
    {
        return run([table, what = std::move(what)](Session &s) { s.insertOrUpdate(table, what); });
    }

    // Sets the companion's present columns on the rows matching `where`; gives the rows
    // changed. A companion without a present field runs nothing and gives 0.
    template <typename R>
    QFuture<int> update(const Table<R> &table, Companion<R> companion, Condition where = {})
    {
        if (!companion.hasPresentField())
            return QtFuture::makeReadyFuture(0);
        return run([table, companion = std::move(companion), where = std::move(where)](Session &s) {
            return s.update(table, companion, where);
        });
    }

    // Removes the rows matching `where` (every row when empty); gives their number.
    template <typename R>
    QFuture<int> deleteWhere(const Table<R> &table, Condition where = {})
    {
        return run([table, where = std::move(where)](Session &s) { return s.deleteWhere(table, where); });
    }

    // --- SQL written by us ------------------------------------------------------------

    QFuture<QList<SqlRow>> rawSelect(QString sql, QList<SqlValue> args = {});
    // The tables in `writes` are announced when the statement changed rows.
    QFuture<int> execute(QString sql, QList<SqlValue> args = {}, QSet<QString> writes = {});

    // Runs the batch's writes in one transaction.
    QFuture<void> batch(Batch batch);

    // Ends every watch, finishes the work already issued, closes the connection and ends
    // the worker. Later operations fail.
    QFuture<void> close();
    // After the work already posted: the file, its journal and log are removed and a new
    // empty one takes their place, every table announced as changed. Removing the file
    // frees its space, where emptying it row by row needs room for a journal.
    QFuture<void> replaceWithEmpty();

Q_SIGNALS:
    void tablesChanged(const QSet<QString> &tables);

private:
    friend class WatchBase;
    template <typename T>
    friend class Watch;

    AppDatabase(QString file, SchemaMigration migration, QObject *parent);

    quint64 registerWatch(WatchBase *watch);
    void unregisterWatch(quint64 id);
    void announce(const QSet<QString> &tables);
    void detachWatches();
    static QString errorMessage(std::exception_ptr error);

    template <typename T>
    Watch<T> *startWatch(QObject *owner, QSet<QString> tables, typename Watch<T>::RunFunction run)
    {
        auto *watch = new Watch<T>(this, std::move(tables), std::move(run), owner);
        watch->invalidate();
        return watch;
    }

    template <typename T>
    void runWatch(quint64 id, quint64 generation, const std::function<WatchResult<T>(Session &)> &query)
    {
        worker_->post(
            [this, id, generation, query](Session &session) {
                auto result = std::make_shared<WatchResult<T>>(query(session));
                QMetaObject::invokeMethod(
                    this,
                    [this, id, generation, result] {
                        if (WatchBase *watch = watches_.value(id))
                            static_cast<Watch<T> *>(watch)->accept(generation, std::move(*result));
                    },
                    Qt::QueuedConnection);
            },
            [this, id, generation](std::exception_ptr error) {
                const QString message = errorMessage(error);
                QMetaObject::invokeMethod(
                    this,
                    [this, id, generation, message] {
                        if (WatchBase *watch = watches_.value(id))
                            watch->fail(generation, message);
                    },
                    Qt::QueuedConnection);
            });
    }

    Table<Vehicle> vehicles_{this};
    Table<ServiceRecord> serviceRecords_{this};
    Table<VehiclePhoto> vehiclePhotos_{this};
    Table<FuelRecord> fuelRecords_{this};
    Table<VehicleDocument> vehicleDocuments_{this};
    Table<BreakdownCover> breakdownCovers_{this};
    Table<Garage> garages_{this};
    Table<StorageLocation> storageLocations_{this};
    Table<InsurancePolicyRecord> insurancePolicyRecords_{this};

    QHash<quint64, WatchBase *> watches_;
    quint64 nextWatchId_ = 1;
    bool closed_ = false;
    std::unique_ptr<DatabaseWorker> worker_;
};

template <typename T>
void Watch<T>::start(quint64 generation)
{
    database()->template runWatch<T>(id(), generation, run_);
}

} // namespace peld
