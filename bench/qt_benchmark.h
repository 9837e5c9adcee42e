#pragma once

// What every benchmark program of ours shares: waiting for a future or a condition in the
// event loop without spinning (a busy wait competes with the database worker for the CPU
// and inflates whatever is measured), and a main that starts Qt before Google Benchmark.

#include "ui/common/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

#include <benchmark/benchmark.h>

#include <optional>
#include <type_traits>

namespace peld::bench {

// Runs the event loop, sleeping while there is nothing to do, until `done()` holds.
template <typename Condition>
void waitUntil(Condition &&done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Waits in the event loop for `future`; its completion wakes the loop.
template <typename T>
T wait(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Runs `task` to its end in the event loop and gives its value (or throws its failure).
template <typename T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    [](QCoro::Task<T> t, std::optional<T> &out, std::exception_ptr &error, bool &finished) -> QCoro::Task<void> {
        try {
            out.emplace(co_await std::move(t));
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    }(std::move(task), value, failure, done);
    waitUntil([&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

// `App` is QCoreApplication, or QGuiApplication / QApplication for programs that paint.
template <typename App = QCoreApplication>
int runBenchmarks(int argc, char **argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// For programs that show widgets: on the offscreen platform unless another one is asked
// for, in the application's look. `beforeQuit` runs once the benchmarks are done, while the
// application still exists (to drop what they kept between runs).
template <typename BeforeQuit>
int runWidgetBenchmarks(int argc, char **argv, BeforeQuit beforeQuit)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyTheme(buildAppTheme());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    beforeQuit();
    return 0;
}

} // namespace peld::bench
