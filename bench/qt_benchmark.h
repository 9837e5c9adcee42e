#pragma once

// What every benchmark program of ours shares: waiting for a future while the event loop
// runs, and a main that starts Qt before Google Benchmark.

#include <QCoreApplication>
#include <QFuture>

#include <benchmark/benchmark.h>

#include <type_traits>

namespace peld::bench {

template <typename T>
T wait(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

inline int runBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace peld::bench
