// Exporting a long fuel history as CSV on the interface thread's event loop, with a real
// database: one vehicle and 100,000 fill-ups, the save dialog standing in with a path at
// once.
//
// BM_FuelExport: the whole export, from the press to the written file ("export_ms"),
// against a baseline in the same run that builds the same text with fuelCsv and writes
// it with no event loop ("baseline_ms"; "ratio" = export / baseline). "longest_stall_ms"
// is the longest the interface thread went without serving a 1 ms timer during the
// export and "longest_busy_ms" the longest stretch of its own processor time between two
// ticks (goal: at most 50; before the text was built off the interface thread the window
// froze for about a second).

#include "core/clock.h"
#include "qt_benchmark.h"
#include "raw_fuel_insert.h"
#include "stall_probe.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "sync/csv_export.h"
#include "sync/export_run.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <memory>

using namespace peld;
using peld::bench::wait;

namespace {

constexpr int kFuelRecords = 100'000;

void BM_FuelExport(benchmark::State &state)
{
    QTemporaryDir dir;
    auto db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), SystemClock::instance());
    SqliteVehicleRepository repository(*db, SystemClock::instance());
    Vehicle v;
    v.id = QStringLiteral("vehicle-1");
    v.vehicleType = QStringLiteral("Car");
    v.make = QStringLiteral("Skoda");
    v.model = QStringLiteral("Octavia");
    v.registration = QStringLiteral("AB12 CDE");
    v.engineType = QStringLiteral("Petrol");
    v.gearbox = QStringLiteral("Manual");
    v.drive = QStringLiteral("FWD");
    v.yearManufactured = 2019;
    v.colour = QStringLiteral("Grey");
    v.createdAt = v.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    wait(db->insert(db->vehicles(), v));
    std::vector<FuelRecord> rows;
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < kFuelRecords; ++i)
        rows.push_back(bench::syntheticFuelRecord(QStringLiteral("fuel-%1").arg(i), v.id, start, i, i / 4));
    {
        SQLite::Database raw(db->filePath().toStdString(), SQLite::OPEN_READWRITE);
        raw.setBusyTimeout(10000);
        bench::rawInsertFuelRecords(raw, rows);
    }
    const QString path = dir.filePath(QStringLiteral("fuel.csv"));
    ExportContext context{repository, SystemClock::instance(), {}, {}};
    context.choices = [] { return ExportChoices{QStringLiteral("GBP"), DistanceUnit::miles}; };
    context.chooseLocation = [path](const SaveRequest &) { return QtFuture::makeReadyFuture(std::optional<QString>(path)); };

    double exportMs = 0, baselineMs = 0, longestStall = 0, longestBusy = 0;
    bench::StallProbe probe;
    QObject owner;
    for (auto _ : state) {
        QElapsedTimer clock;
        probe.start();
        clock.start();
        const QString message = bench::wait(runExport(ExportKind::fuel, context, &owner));
        exportMs += double(clock.elapsed());
        probe.stop();
        longestStall = std::max(longestStall, probe.wallMs());
        longestBusy = std::max(longestBusy, probe.busyMs());
        if (!message.startsWith(QStringLiteral("Saved to ")))
            state.SkipWithError(qPrintable(message));

        clock.restart();
        const QByteArray bytes = exportBytes(fuelCsv(std::span<const Vehicle>(&v, 1), rows, QStringLiteral("GBP"),
                                                     DistanceUnit::miles),
                                             true);
        QFile file(dir.filePath(QStringLiteral("baseline.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            state.SkipWithError("the baseline could not be written");
        file.close();
        baselineMs += double(clock.elapsed());
    }
    const double runs = double(state.iterations());
    state.counters["export_ms"] = exportMs / runs;
    state.counters["baseline_ms"] = baselineMs / runs;
    state.counters["ratio"] = exportMs / std::max(1.0, baselineMs);
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_busy_ms"] = longestBusy;
}
BENCHMARK(BM_FuelExport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
