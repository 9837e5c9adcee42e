#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QTest>

namespace peld::test {

// How long a test waits for something that is bound to happen (await,
// QTRY_VERIFY_WITH_TIMEOUT and the like): long enough for a loaded machine or a sanitizer
// build, as only a fault makes it run out.
inline constexpr int kWaitMs = 120000;

// Runs the event loop until `future` finishes (or `timeoutMs` passes) and gives its
// result, rethrowing a stored exception. For tests only: production code awaits.
template <typename T>
T await(QFuture<T> future, int timeoutMs = kWaitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!future.isFinished())
        throw std::runtime_error("timed out waiting for a future");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The same for a coroutine task.
template <typename T>
T await(QCoro::Task<T> &&task, int timeoutMs = kWaitMs)
{
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper();
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done)
        throw std::runtime_error("timed out waiting for a task");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// The text of the exception `future` finishes with, or nothing when it succeeds.
template <typename T>
QString failureOf(QFuture<T> future)
{
    try {
        await(future);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace peld::test
