// The vehicle repository's live lists over a large database, measured in the same run.
//
// With 200 vehicles and 100,000 fuel records:
// BM_WatchAllFuelRecords: the time from making watchAllFuelRecords to its first delivery
// on the interface thread, against a raw prepared SELECT of the same rows in the same
// order read into the same records, on a connection of its own opened as the layer opens
// its own and warmed by one read first, as the layer's is; the counter "ratio" is watch
// time / raw time (goal: at most 2).
// BM_AddFuelRecordRedelivery: the time from calling addFuelRecord to the re-delivery of
// that vehicle's watchFuelRecords with the new record; the counter "median_ms" is the
// median (goal: under 20 ms), "write_median_ms" the part until the write had finished.

#include "qt_benchmark.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace peld;
using peld::bench::wait;
using peld::bench::waitUntil;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kVehicles = 200;
constexpr int kFuelRecords = 100000;

QString vehicleId(int i) { return QStringLiteral("vehicle-%1").arg(i, 3, 10, QLatin1Char('0')); }

// A database file of 200 vehicles with 500 fuel records each, filled once per run.
struct Filled {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), SystemClock::instance());

    Filled()
    {
        wait(db->transaction([db = db.get()](Session &s) {
            const QDateTime start(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
            for (int v = 0; v < kVehicles; ++v) {
                Vehicle vehicle;
                vehicle.id = vehicleId(v);
                vehicle.vehicleType = QStringLiteral("Car");
                vehicle.make = QStringLiteral("Make %1").arg(v % 17);
                vehicle.model = QStringLiteral("Model %1").arg(v);
                vehicle.engineType = QStringLiteral("Petrol");
                vehicle.gearbox = QStringLiteral("Manual");
                vehicle.drive = QStringLiteral("FWD");
                vehicle.yearManufactured = 2010 + v % 15;
                vehicle.colour = QStringLiteral("Blue");
                vehicle.createdAt = vehicle.updatedAt = start;
                s.insert(db->vehicles(), vehicle);
            }
            for (int i = 0; i < kFuelRecords; ++i) {
                FuelRecord f;
                f.id = QStringLiteral("fuel-%1").arg(i);
                f.vehicleId = vehicleId(i % kVehicles);
                f.date = start.addDays(i / kVehicles * 7 % 3650);
                f.kind = i % 10 ? QStringLiteral("Fuel") : QStringLiteral("Charge");
                f.mileage = 1000 + i;
                f.quantity = 30.5 + i % 20;
                f.costPence = 4000 + i % 3000;
                f.isFull = i % 4 != 0;
                if (i % 2)
                    f.place = QStringLiteral("Station %1").arg(i % 50);
                f.createdAt = f.updatedAt = start.addSecs(i);
                s.insert(db->fuelRecords(), f);
            }
        }));
    }
};

Filled &filled()
{
    static Filled instance;
    return instance;
}

std::optional<qint64> optionalInt(const SQLite::Column &c)
{
    return c.isNull() ? std::nullopt : std::optional<qint64>(c.getInt64());
}

// The baseline: the same live rows in the same order, read with one prepared statement
// into the same records.
std::vector<FuelRecord> rawSelect(SQLite::Database &db)
{
    SQLite::Statement select(db, R"(SELECT "id", "vehicle_id", "date", "kind", "mileage", "quantity", "cost_pence", )"
                                 R"("is_full", "place", "created_at", "updated_at", "deleted_at" FROM "fuel_records" )"
                                 R"(WHERE "deleted_at" IS NULL ORDER BY "date" ASC, "created_at" ASC)");
    std::vector<FuelRecord> rows;
    while (select.executeStep()) {
        FuelRecord f;
        f.id = QString::fromUtf8(select.getColumn(0).getText());
        f.vehicleId = QString::fromUtf8(select.getColumn(1).getText());
        f.date = QDateTime::fromSecsSinceEpoch(select.getColumn(2).getInt64(), Qt::UTC);
        f.kind = QString::fromUtf8(select.getColumn(3).getText());
        f.mileage = optionalInt(select.getColumn(4));
        f.quantity = select.getColumn(5).getDouble();
        f.costPence = optionalInt(select.getColumn(6));
        f.isFull = select.getColumn(7).getInt() != 0;
        if (!select.getColumn(8).isNull())
            f.place = QString::fromUtf8(select.getColumn(8).getText());
        f.createdAt = QDateTime::fromSecsSinceEpoch(select.getColumn(9).getInt64(), Qt::UTC);
        f.updatedAt = QDateTime::fromSecsSinceEpoch(select.getColumn(10).getInt64(), Qt::UTC);
        if (const std::optional<qint64> deleted = optionalInt(select.getColumn(11)))
            f.deletedAt = QDateTime::fromSecsSinceEpoch(*deleted, Qt::UTC);
        rows.push_back(std::move(f));
    }
    return rows;
}

void BM_WatchAllFuelRecords(benchmark::State &state)
{
    Filled &data = filled();
    SqliteVehicleRepository repo(*data.db, SystemClock::instance());
    SQLite::Database raw(data.db->filePath().toStdString(), SQLite::OPEN_READWRITE);
    // Both connections warm: the layer's has just written every row, the raw one reads
    // them once before the timing starts.
    if (rawSelect(raw).size() != size_t(kFuelRecords))
        state.SkipWithError("the raw read missed rows");
    {
        QObject warmOwner;
        auto *warm = repo.watchAllFuelRecords(&warmOwner);
        waitUntil([&] { return warm->hasValue(); });
    }

    double watchSeconds = 0;
    double rawSeconds = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        // Whichever read runs first pays for growing the heap, so they take turns; both
        // results are freed outside the timed spans.
        QObject owner;
        Watch<std::vector<FuelRecord>> *watch = nullptr;
        std::vector<FuelRecord> rawRows;
        const auto timeRaw = [&] {
            const auto start = Steady::now();
            rawRows = rawSelect(raw);
            rawSeconds += std::chrono::duration<double>(Steady::now() - start).count();
        };
        const auto timeWatch = [&] {
            const auto start = Steady::now();
            watch = repo.watchAllFuelRecords(&owner);
            waitUntil([&] { return watch->hasValue(); });
            watchSeconds += std::chrono::duration<double>(Steady::now() - start).count();
        };
        if (rawFirst) {
            timeRaw();
            timeWatch();
        } else {
            timeWatch();
            timeRaw();
        }
        rawFirst = !rawFirst;
        if (watch->value().size() != rawRows.size() || rawRows.size() != size_t(kFuelRecords))
            state.SkipWithError("the two reads disagree");
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = rawSeconds / n * 1000;
    state.counters["watch_ms"] = watchSeconds / n * 1000;
    state.counters["ratio"] = watchSeconds / rawSeconds;
}
BENCHMARK(BM_WatchAllFuelRecords)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AddFuelRecordRedelivery(benchmark::State &state)
{
    Filled &data = filled();
    SqliteVehicleRepository repo(*data.db, SystemClock::instance());
    QObject owner;
    const QString vehicle = vehicleId(7);
    auto *watch = repo.watchFuelRecords(&owner, vehicle);
    waitUntil([&] { return watch->hasValue(); });

    FuelRecordDraft draft;
    draft.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    draft.kind = QStringLiteral("Fuel");
    draft.quantity = 42;
    std::vector<double> times;
    std::vector<double> writes;
    for (auto _ : state) {
        const size_t expected = watch->value().size() + 1;
        const auto start = Steady::now();
        std::optional<Steady::time_point> written;
        QFutureWatcher<void> writing;
        QObject::connect(&writing, &QFutureWatcherBase::finished, [&] { written = Steady::now(); });
        writing.setFuture(repo.addFuelRecord(vehicle, draft));
        waitUntil([&] { return watch->value().size() >= expected; });
        const auto end = Steady::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        times.push_back(seconds);
        writes.push_back(std::chrono::duration<double>(written.value_or(end) - start).count());
        state.SetIterationTime(seconds);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2] * 1000;
    };
    // The whole time, and the part until the write itself had finished.
    state.counters["median_ms"] = median(times);
    state.counters["write_median_ms"] = median(writes);
    state.counters["rows"] = double(watch->value().size());
}
BENCHMARK(BM_AddFuelRecordRedelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
