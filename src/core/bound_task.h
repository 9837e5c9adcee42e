#pragma once

#include "core/task_future.h"

#include <QCoroTask>
#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace peld {

Q_DECLARE_LOGGING_CATEGORY(lcBoundTask)

namespace detail {

// What an awaited piece of work gave: its value, or the exception it threw.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct Outcome<void> {
    std::exception_ptr error;
};

template <typename T, typename OnResult, typename OnError>
QCoro::Task<void> runBound(QPointer<QObject> owner, QCoro::Task<T> work, OnResult onResult, OnError onError)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(work);
        else
            outcome.value.emplace(co_await std::move(work));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    if (!owner)
        co_return;
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception &e) {
            onError(e);
        } catch (...) {
            onError(std::runtime_error("unknown error"));
        }
    } else if constexpr (std::is_void_v<T>) {
        onResult();
    } else {
        onResult(std::move(*outcome.value));
    }
}

} // namespace detail

// Binds the outcome of `work` to `owner`: when the work ends and `owner` still exists,
// `onResult` gets its value (nothing for void work) or `onError` the exception it threw,
// on the interface thread. When `owner` was destroyed first nothing is called. This is how
// a widget takes a result: the coroutine behind `work` never touches the widget, and the
// widget is never touched after it is gone.
template <typename T, typename OnResult, typename OnError>
void bindResult(QObject *owner, QCoro::Task<T> work, OnResult onResult, OnError onError)
{
    detail::runBound<T>(owner, std::move(work), std::move(onResult), std::move(onError));
}

// The same, with a failure only logged.
template <typename T, typename OnResult>
void bindResult(QObject *owner, QCoro::Task<T> work, OnResult onResult)
{
    bindResult(owner, std::move(work), std::move(onResult),
               [](const std::exception &e) { qCWarning(lcBoundTask) << "a bound task failed:" << e.what(); });
}

template <typename T, typename... Callbacks>
void bindResult(QObject *owner, QFuture<T> work, Callbacks... callbacks)
{
    bindResult(owner, toTask(std::move(work)), std::move(callbacks)...);
}

} // namespace peld
