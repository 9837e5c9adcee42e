// The running-costs report over a large garage of records.
//
// BM_RunningCostsReport: 200 vehicles, 100,000 fuel, 20,000 service and 1,000 policy
// records; the report built for all 200 vehicles and, in the same run over the same
// records, for 50 of them. The counter "ratio" is 200-vehicle time / 50-vehicle time.
// The build splits the lists by vehicle once (every record, in both runs) and then reads
// only each selected vehicle's own records, so the ratio stays well below the 4 that a
// scan of every list per vehicle would give.
// BM_RunningCostsByRecords: the 200-vehicle report over a quarter, a half and all of
// the records, to show that the time grows with the records.

#include "costs/report_builder.h"
#include "qt_benchmark.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace peld;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kVehicles = 200;
constexpr int kFuel = 100'000;
constexpr int kServices = 20'000;
constexpr int kPolicies = 1'000;

struct Garage {
    std::vector<Vehicle> vehicles;
    std::vector<FuelRecord> fuel;
    std::vector<ServiceRecord> services;
    std::vector<InsurancePolicyRecord> policies;
};

QString vehicleId(int i) { return QStringLiteral("vehicle-%1").arg(i); }

// Records spread over the vehicles and over three years ending at `today`.
Garage makeGarage(QDate today, int fuelCount, int serviceCount, int policyCount)
{
    Garage g;
    for (int i = 0; i < kVehicles; ++i) {
        Vehicle v;
        v.id = vehicleId(i);
        v.vehicleType = QStringLiteral("Car");
        v.make = QStringLiteral("Make %1").arg(i % 17);
        v.model = QStringLiteral("Model %1").arg(i);
        v.registration = QStringLiteral("AB%1 CDE").arg(i);
        g.vehicles.push_back(std::move(v));
    }
    const auto dayOf = [&](int i) { return utcMidnight(today.addDays(-(i * 7919 % 1095))); };
    for (int i = 0; i < fuelCount; ++i) {
        FuelRecord f;
        f.id = QStringLiteral("fuel-%1").arg(i);
        f.vehicleId = vehicleId(i % kVehicles);
        f.date = dayOf(i);
        f.kind = i % 5 ? QStringLiteral("Fuel") : QStringLiteral("Charge");
        f.mileage = 10'000 + i / kVehicles * 300;
        f.quantity = 40;
        if (i % 11)
            f.costPence = 5'000 + i % 3'000;
        g.fuel.push_back(std::move(f));
    }
    for (int i = 0; i < serviceCount; ++i) {
        ServiceRecord s;
        s.id = QStringLiteral("service-%1").arg(i);
        s.vehicleId = vehicleId(i % kVehicles);
        s.date = dayOf(i);
        s.mileage = 10'000 + i / kVehicles * 1'000;
        s.costPence = 20'000 + i % 10'000;
        g.services.push_back(std::move(s));
    }
    for (int i = 0; i < policyCount; ++i) {
        InsurancePolicyRecord p;
        p.id = QStringLiteral("policy-%1").arg(i);
        p.vehicleId = vehicleId(i % kVehicles);
        p.startDate = dayOf(i);
        p.endDate = p.startDate.addDays(364);
        p.annualCostPence = 40'000 + i;
        g.policies.push_back(std::move(p));
    }
    return g;
}

ReportData runningCosts(const Garage &g, std::span<const Vehicle> vehicles)
{
    ReportOptions options;
    options.fuel = g.fuel;
    options.services = g.services;
    options.policies = g.policies;
    return buildReport(ReportKind::runningCosts, vehicles, true, std::nullopt, options);
}

double secondsOf(const auto &work)
{
    const auto start = SteadyClock::now();
    work();
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void BM_RunningCostsReport(benchmark::State &state)
{
    const Garage g = makeGarage(QDate::currentDate(), kFuel, kServices, kPolicies);
    const std::span<const Vehicle> all(g.vehicles);
    const std::span<const Vehicle> quarter = all.first(kVehicles / 4);
    double allSeconds = 0;
    double quarterSeconds = 0;
    for (auto _ : state) {
        allSeconds += secondsOf([&] { benchmark::DoNotOptimize(runningCosts(g, all)); });
        quarterSeconds += secondsOf([&] { benchmark::DoNotOptimize(runningCosts(g, quarter)); });
    }
    const double n = double(state.iterations());
    state.counters["ms_200_vehicles"] = allSeconds / n * 1000;
    state.counters["ms_50_vehicles"] = quarterSeconds / n * 1000;
    state.counters["ratio"] = allSeconds / quarterSeconds;
}
BENCHMARK(BM_RunningCostsReport)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RunningCostsByRecords(benchmark::State &state)
{
    const int part = int(state.range(0));
    const Garage g = makeGarage(QDate::currentDate(), kFuel * part / 4, kServices * part / 4, kPolicies * part / 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(runningCosts(g, g.vehicles));
    state.SetComplexityN(qsizetype(g.fuel.size() + g.services.size() + g.policies.size()));
}
BENCHMARK(BM_RunningCostsByRecords)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
