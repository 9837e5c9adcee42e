// The sync merge and the sync bundle against plain baselines measured in the same run.
//
// BM_Merge/<case>: a document of 50,000 rows (one vehicle and its fuel records) merged
// into an empty database (0), one that holds the same rows (1) and one whose rows are
// older for half of them (2); the baseline is the JSON parse of the same text plus raw
// prepared INSERTs of the same rows. "ratio" = merge / baseline over all runs (goal: at
// most 3); "best_ratio" = fastest merge / fastest baseline, steadier on a loaded machine.
// The merge's time includes its safety copy: the document of every local row written to a
// file before anything changes (the local rows are read once, for the copy and for the
// comparison). The safety copy is a JSON document rather than a copy of the database
// file, so the baseline has no file copy of its own to match it: it stays the bare parse
// and inserts.
// "max_stall_ms" is the longest gap between ticks of a 5 ms timer on the interface
// thread while the merge runs (goal: none over 50 ms).
// BM_Bundle: 300 MiB of photo files exported into a bundle and extracted again by a
// merge, against plain copies of the same files; "throughput" = copy time / bundle
// time for each way (goal: at least 0.7). Files move in pieces of at most 1 MiB.
// BM_TinyEntries/<MiB>: a hostile bundle of that many MiB of empty entries (13 to 20
// bytes each, one in a thousand a usable photo name) opened by BundleReader, against
// reading the same file through in pieces of 1 MiB; "ratio" = open / read (goal: at most
// 20, as every header of 13 bytes or so is parsed while the read only moves the bytes),
// "kept" = entries the index holds, "rss_growth_mb" = how much the peak memory of the
// process grew while opening (goal: far below the bundle's size).

#include "core/clock.h"
#include "core/settings_store.h"
#include "qt_benchmark.h"
#include "raw_fuel_insert.h"
#include "records/location_type_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "store/app_database.h"
#include "sync/bundle_reader.h"
#include "sync/bundle_writer.h"
#include "sync/sync_service.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <limits>

using namespace peld;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 50000;

// One device in a temporary folder, as start-up builds it.
struct Device {
    QTemporaryDir dir;
    AppPaths paths = AppPaths::under(dir.path());
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(paths, SystemClock::instance());
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    VehicleTypeService vehicleTypes{settings, SystemClock::instance()};
    LocationTypeService locationTypes{settings, SystemClock::instance()};
    VehicleMakeService vehicleMakes{settings, vehicleTypes, SystemClock::instance()};
    SyncBusy busy;
    SyncService sync{*db,
                     vehicleTypes,
                     locationTypes,
                     &vehicleMakes,
                     {dir.filePath(QStringLiteral("photos")), dir.filePath(QStringLiteral("docs")),
                      dir.filePath(QStringLiteral("backups"))},
                     busy,
                     SystemClock::instance()};
};

// Waits in the event loop, sleeping while there is nothing to do: a spinning wait would
// take a processor from the database worker and slow down what is measured.
template <typename T>
T run(QCoro::Task<T> task)
{
    return bench::wait(std::move(task));
}

SyncTables makeTables(int newerEvery = 0)
{
    SyncTables t;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    Vehicle v;
    v.id = QStringLiteral("vehicle-1");
    v.vehicleType = QStringLiteral("Car");
    v.make = QStringLiteral("Ford");
    v.model = QStringLiteral("Focus");
    v.engineType = QStringLiteral("Petrol");
    v.gearbox = QStringLiteral("Manual");
    v.drive = QStringLiteral("FWD");
    v.yearManufactured = 2019;
    v.colour = QStringLiteral("Blue");
    v.createdAt = v.updatedAt = start;
    t.vehicles.push_back(v);
    t.fuelRecords.reserve(kRows - 1);
    for (int i = 0; i < kRows - 1; ++i) {
        FuelRecord f = bench::syntheticFuelRecord(QStringLiteral("fuel-") + QString::number(i), v.id, start, i, i % 3000);
        f.updatedAt = (newerEvery && i % newerEvery == 0) ? f.createdAt.addSecs(10) : f.createdAt;
        t.fuelRecords.push_back(std::move(f));
    }
    return t;
}

double baselineSeconds(const QByteArray &text, const SyncTables &tables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.sqlite"));
    {
        auto made = AppDatabase::sampleAt(path, SystemClock::instance());
        bench::wait(made->rawSelect(QStringLiteral("SELECT 1")));
    }
    SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
    const auto start = SteadyClock::now();
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    benchmark::DoNotOptimize(parsed);
    bench::rawInsertFuelRecords(raw, tables.fuelRecords);
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void BM_Merge(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const SyncTables tables = makeTables(mode == 2 ? 2 : 0);
    const QByteArray text = sync_document::write(tables, {}, QDateTime::currentDateTimeUtc());
    const QByteArray older = sync_document::write(makeTables(), {}, QDateTime::currentDateTimeUtc());
    double mergeSeconds = 0;
    double rawSeconds = 0;
    double fastestMerge = std::numeric_limits<double>::max();
    double fastestRaw = std::numeric_limits<double>::max();
    qint64 maxStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Device device;
        if (mode != 0)
            run(device.sync.mergeRecordsText(older));
        const double raw = baselineSeconds(text, tables);
        rawSeconds += raw;
        fastestRaw = std::min(fastestRaw, raw);
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] { maxStall = qMax(maxStall, sinceTick.restart()); });
        ticker.start();
        state.ResumeTiming();

        const auto start = SteadyClock::now();
        run(device.sync.mergeRecordsText(text));
        const double merged = std::chrono::duration<double>(SteadyClock::now() - start).count();
        mergeSeconds += merged;
        fastestMerge = std::min(fastestMerge, merged);
        ticker.stop();
    }
    const double n = double(state.iterations());
    state.counters["merge_ms"] = mergeSeconds / n * 1000;
    state.counters["baseline_ms"] = rawSeconds / n * 1000;
    state.counters["ratio"] = mergeSeconds / rawSeconds;
    state.counters["best_ratio"] = fastestMerge / fastestRaw;
    state.counters["max_stall_ms"] = double(maxStall);
}
BENCHMARK(BM_Merge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Bundle(benchmark::State &state)
{
    constexpr int files = 30;
    constexpr qint64 fileBytes = 10 * 1024 * 1024;
    double exportSeconds = 0, extractSeconds = 0, copyOutSeconds = 0, copyInSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Device a;
        Device b;
        Vehicle v = makeTables().vehicles.front();
        bench::wait(a.db->insert(a.db->vehicles(), v));
        QDir().mkpath(a.sync.photoDir());
        QByteArray data(fileBytes, 'x');
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("photo-%1.jpg").arg(i);
            QFile f(a.sync.photoDir() + u'/' + name);
            f.open(QIODevice::WriteOnly);
            f.write(data);
            VehiclePhoto p;
            p.id = QStringLiteral("p%1").arg(i);
            p.vehicleId = v.id;
            p.fileName = name;
            p.createdAt = p.updatedAt = v.createdAt;
            bench::wait(a.db->insert(a.db->vehiclePhotos(), p));
        }
        data.clear();
        const QString bundle = a.dir.filePath(QStringLiteral("out.peld"));
        const QString copyOut = a.dir.filePath(QStringLiteral("copy-out"));
        const QString copyIn = b.dir.filePath(QStringLiteral("copy-in"));
        QDir().mkpath(copyOut);
        QDir().mkpath(copyIn);
        state.ResumeTiming();

        auto start = SteadyClock::now();
        run(a.sync.buildBundle(bundle));
        auto mid = SteadyClock::now();
        run(b.sync.mergeFromFile(bundle));
        auto end = SteadyClock::now();
        exportSeconds += std::chrono::duration<double>(mid - start).count();
        extractSeconds += std::chrono::duration<double>(end - mid).count();

        start = SteadyClock::now();
        for (int i = 0; i < files; ++i)
            QFile::copy(a.sync.photoDir() + QStringLiteral("/photo-%1.jpg").arg(i), copyOut + QStringLiteral("/%1").arg(i));
        mid = SteadyClock::now();
        for (int i = 0; i < files; ++i)
            QFile::copy(copyOut + QStringLiteral("/%1").arg(i), copyIn + QStringLiteral("/%1").arg(i));
        end = SteadyClock::now();
        copyOutSeconds += std::chrono::duration<double>(mid - start).count();
        copyInSeconds += std::chrono::duration<double>(end - mid).count();
    }
    const double n = double(state.iterations());
    state.counters["export_ms"] = exportSeconds / n * 1000;
    state.counters["extract_ms"] = extractSeconds / n * 1000;
    state.counters["export_throughput"] = copyOutSeconds / exportSeconds;
    state.counters["extract_throughput"] = copyInSeconds / extractSeconds;
}
BENCHMARK(BM_Bundle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak memory of this process so far, in MiB.
double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A bundle of about `bytes` of empty entries, written in pieces.
void writeTinyEntries(const QString &path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bundle::magic());
    const auto entry = [](const QByteArray &name) {
        return BundleWriter::u32(quint32(name.size())) + name + BundleWriter::u64(0);
    };
    QByteArray piece = entry("sync.json");
    qint64 written = bundle::magic().size();
    for (qint64 i = 0; written + piece.size() < bytes; ++i) {
        piece += entry(i % 1000 == 0 ? "photos/" + QByteArray::number(i) + ".jpg" : "x" + QByteArray::number(i % 10000000));
        if (piece.size() > 1024 * 1024) {
            file.write(piece);
            written += piece.size();
            piece.clear();
        }
    }
    file.write(piece + entry("_end"));
}

void BM_TinyEntries(benchmark::State &state)
{
    const qint64 bytes = state.range(0) * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.peld"));
    writeTinyEntries(path, bytes);
    double openSeconds = 0, readSeconds = 0, growth = 0;
    qsizetype kept = 0;
    for (auto _ : state) {
        auto start = SteadyClock::now();
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            while (!file.read(bundle::pieceBytes).isEmpty()) {
            }
        }
        auto mid = SteadyClock::now();
        const double before = peakMemoryMb();
        {
            const std::unique_ptr<BundleReader> reader = BundleReader::open(path);
            kept = reader->entries().size();
        }
        growth = std::max(growth, peakMemoryMb() - before);
        auto end = SteadyClock::now();
        readSeconds += std::chrono::duration<double>(mid - start).count();
        openSeconds += std::chrono::duration<double>(end - mid).count();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = openSeconds / n * 1000;
    state.counters["read_ms"] = readSeconds / n * 1000;
    state.counters["ratio"] = openSeconds / readSeconds;
    state.counters["kept"] = double(kept);
    state.counters["rss_growth_mb"] = growth;
}
BENCHMARK(BM_TinyEntries)->Arg(178)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
