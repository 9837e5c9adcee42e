// The start-up probe over a records file of 300,000 fuel records, measured in the same run
// against two baselines over the same file:
// - open_ms: opening it the same way and asking for "SELECT 1", as the probe did before it
//   checked the file; the counter "ratio_open" is probe time / that time.
// - scan_ms: opening it and reading one column of every row once; the counter "ratio"
//   is probe time / that time (goal: at most 3: the check reads every page of the rows
//   and of their indexes once).
// - check_ms: opening it and running the page check alone ("PRAGMA quick_check"), as the
//   probe did before it compared each id index with its table; "ratio_check" is probe
//   time / that time.
// Every iteration opens a new connection, as every start does; the file stays in the
// system's cache throughout, so both sides read from memory.
// The probe's index reads run beside the page check on a second thread, so on a busy
// machine its time depends on the scheduler as much as on its work: "probe_cpu_ms" and
// "check_cpu_ms" give the processor time of every thread of the process for each, and
// "cpu_ratio_check" the one over the other (the work the index reads add).

#include "frame/startup/app_record_database.h"
#include "qt_benchmark.h"
#include "raw_fuel_insert.h"
#include "store/app_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

using namespace peld;
using peld::bench::wait;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 300000;

void fill(const QString &file)
{
    {
        auto made = AppDatabase::sampleAt(file, SystemClock::instance());
        wait(made->rawSelect(QStringLiteral("SELECT 1")));
        wait(made->close());
    }
    std::vector<FuelRecord> rows;
    rows.reserve(kRows);
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(bench::syntheticFuelRecord(QStringLiteral("fuel-%1").arg(i), QStringLiteral("vehicle-1"), start, i,
                                                  i / 10));
    SQLite::Database raw(file.toStdString(), SQLite::OPEN_READWRITE);
    bench::rawInsertFuelRecords(raw, rows);
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The wall time of `work`; its processor time is added to `processor` when given.
template <typename Work>
double secondsOf(Work work, double *processor = nullptr)
{
    const double processorBegin = processorSeconds();
    const auto begin = SteadyClock::now();
    work();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - begin).count();
    if (processor)
        *processor += processorSeconds() - processorBegin;
    return seconds;
}

void BM_StartupProbe(benchmark::State &state)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::under(dir.path());
    QDir().mkpath(paths.documents());
    fill(AppDatabase::liveFilePath(paths));

    double probeSeconds = 0;
    double openSeconds = 0;
    double scanSeconds = 0;
    double checkSeconds = 0;
    double probeProcessor = 0;
    double checkProcessor = 0;
    for (auto _ : state) {
        checkSeconds += secondsOf([&] {
            AppDatabase db(paths, SystemClock::instance());
            wait(db.rawSelect(QStringLiteral("PRAGMA quick_check")));
            wait(db.close());
        }, &checkProcessor);
        openSeconds += secondsOf([&] {
            AppDatabase db(paths, SystemClock::instance());
            wait(db.rawSelect(QStringLiteral("SELECT 1")));
            wait(db.close());
        });
        scanSeconds += secondsOf([&] {
            AppDatabase db(paths, SystemClock::instance());
            wait(db.rawSelect(QStringLiteral("SELECT sum(length(\"id\")) FROM \"fuel_records\"")));
            wait(db.close());
        });
        probeSeconds += secondsOf([&] {
            AppRecordDatabase db(std::make_unique<AppDatabase>(paths, SystemClock::instance()));
            wait(db.probe());
            wait(db.close());
        }, &probeProcessor);
    }
    const double n = double(state.iterations());
    state.counters["probe_ms"] = probeSeconds / n * 1000;
    state.counters["open_ms"] = openSeconds / n * 1000;
    state.counters["scan_ms"] = scanSeconds / n * 1000;
    state.counters["check_ms"] = checkSeconds / n * 1000;
    state.counters["ratio_check"] = probeSeconds / checkSeconds;
    state.counters["ratio_open"] = probeSeconds / openSeconds;
    state.counters["ratio"] = probeSeconds / scanSeconds;
    state.counters["probe_cpu_ms"] = probeProcessor / n * 1000;
    state.counters["check_cpu_ms"] = checkProcessor / n * 1000;
    state.counters["cpu_ratio_check"] = probeProcessor / checkProcessor;
}
BENCHMARK(BM_StartupProbe)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
