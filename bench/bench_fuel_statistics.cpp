// The fuel statistics of one vehicle: summarise over 1,000, 10,000 and 100,000 records
// given in a shuffled order, so the sort has work to do. The fitted complexity should
// come out near N log N (the sort; the passes after it are linear).

#include "costs/fuel_statistics.h"
#include "qt_benchmark.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace peld;

namespace {

std::vector<FuelRecord> makeRecords(int count)
{
    std::vector<FuelRecord> records;
    records.reserve(std::size_t(count));
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        FuelRecord f;
        f.id = QStringLiteral("fuel-%1").arg(i);
        f.vehicleId = QStringLiteral("vehicle-1");
        f.date = start.addDays(i / 2);
        f.kind = QStringLiteral("Fuel");
        if (i % 13)
            f.mileage = 1'000 + qint64(i) * 150;
        f.quantity = 20 + i % 30;
        if (i % 7)
            f.costPence = 3'000 + i % 4'000;
        f.isFull = i % 3 != 1;
        records.push_back(std::move(f));
    }
    QRandomGenerator random(42);
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

void BM_Summarise(benchmark::State &state)
{
    const std::vector<FuelRecord> records = makeRecords(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(summarise(records));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Summarise)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
