// The record store's query layer against raw SQLite, measured in the same run.
//
// BM_InsertFuelRecords: 10,000 fuel records inserted in one transaction through the query
// layer and, as the baseline, through one raw prepared INSERT of the same rows; both run
// on a worker thread of their own and are waited for the same way, so the ratio compares
// the writing and nothing else. The counter "ratio" is layer time / raw time (goal: at
// most 1.5).
// BM_WatchDelivery: with 10,000 rows in the watched table, the time from a committed
// write on the worker to the watch's delivery of the new result on the interface thread.

#include "qt_benchmark.h"
#include "raw_fuel_insert.h"
#include "store/app_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

using namespace peld;
using peld::bench::wait;
using peld::bench::waitUntil;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 10000;

std::vector<FuelRecord> makeRows(const QString &prefix)
{
    std::vector<FuelRecord> rows;
    rows.reserve(kRows);
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < kRows; ++i) {
        FuelRecord f = bench::syntheticFuelRecord(prefix + QString::number(i), QStringLiteral("vehicle-1"), start, i, i);
        rows.push_back(std::move(f));
    }
    return rows;
}

void BM_InsertFuelRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase db(AppPaths::under(dir.path()), SystemClock::instance());
    wait(db.rawSelect(QStringLiteral("SELECT 1")));
    // The baseline writes into a file of the same schema, made by the same layer.
    const QString rawPath = QDir(dir.path()).filePath(QStringLiteral("raw.sqlite"));
    {
        auto made = AppDatabase::sampleAt(rawPath, SystemClock::instance());
        wait(made->rawSelect(QStringLiteral("SELECT 1")));
    }
    SQLite::Database raw(rawPath.toStdString(), SQLite::OPEN_READWRITE);
    const std::vector<FuelRecord> rows = makeRows(QStringLiteral("fuel-"));
    // The raw side's own worker thread, as the layer has its own.
    QThreadPool rawPool;
    rawPool.setMaxThreadCount(1);
    rawPool.setExpiryTimeout(-1);

    double layerSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wait(db.deleteWhere(db.fuelRecords()));
        raw.exec("DELETE FROM fuel_records");
        state.ResumeTiming();

        const auto rawStart = SteadyClock::now();
        wait(QtConcurrent::run(&rawPool, [&raw, &rows] { bench::rawInsertFuelRecords(raw, rows); }));
        const auto layerStart = SteadyClock::now();
        wait(db.transaction([&db, &rows](Session &s) {
            for (const FuelRecord &f : rows)
                s.insert(db.fuelRecords(), f);
        }));
        const auto end = SteadyClock::now();
        rawSeconds += std::chrono::duration<double>(layerStart - rawStart).count();
        layerSeconds += std::chrono::duration<double>(end - layerStart).count();
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = rawSeconds / n * 1000;
    state.counters["layer_ms"] = layerSeconds / n * 1000;
    state.counters["ratio"] = layerSeconds / rawSeconds;
}
BENCHMARK(BM_InsertFuelRecords)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WatchDelivery(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase db(AppPaths::under(dir.path()), SystemClock::instance());
    const std::vector<FuelRecord> rows = makeRows(QStringLiteral("fuel-"));
    wait(db.transaction([&db, &rows](Session &s) {
        for (const FuelRecord &f : rows)
            s.insert(db.fuelRecords(), f);
    }));
    QObject owner;
    auto *watch = db.watch(&owner, db.fuelRecords(), Query<FuelRecord>().orderBy(&FuelRecord::date));
    size_t delivered = 0;
    SteadyClock::time_point deliveredAt;
    QObject::connect(watch, &WatchBase::updated, &owner, [&] {
        deliveredAt = SteadyClock::now();
        delivered = watch->value().size();
    });
    waitUntil([&] { return delivered >= size_t(kRows); });

    std::vector<FuelRecord> extra = makeRows(QStringLiteral("extra-"));
    size_t next = 0;
    for (auto _ : state) {
        auto committedAt = std::make_shared<std::atomic<SteadyClock::rep>>(0);
        const FuelRecord record = extra[next++ % extra.size()];
        const size_t expected = delivered + 1;
        db.run([&db, record, committedAt](Session &s) {
            s.insert(db.fuelRecords(), record);
            committedAt->store(SteadyClock::now().time_since_epoch().count());
        });
        waitUntil([&] { return delivered >= expected; });
        const SteadyClock::time_point committed{SteadyClock::duration(committedAt->load())};
        state.SetIterationTime(std::chrono::duration<double>(deliveredAt - committed).count());
    }
    state.counters["rows"] = double(delivered);
}
BENCHMARK(BM_WatchDelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
