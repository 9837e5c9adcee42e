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

// Whether an object a coroutine works for still exists: true until it is destroyed. A
// coroutine that belongs to an object (a widget's member, or one that works for the widget
// it was given) makes one before its first `co_await` and checks it first thing after each
// one, before it touches the object again:
//
//     const LifeGuard alive = guardedBy(this);
//     const bool yes = co_await askYesNo(this, question);
//     if (!alive)
//         co_return;
//
// Nothing else of the object is read or written after a `co_await` without that check.
class LifeGuard {
public:
    explicit LifeGuard(const QObject *owner) : owner_(owner) {}

    explicit operator bool() const { return !owner_.isNull(); }

private:
    QPointer<const QObject> owner_;
};

inline LifeGuard guardedBy(const QObject *owner) { return LifeGuard(owner); }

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
QCoro::Task<void> runBound(LifeGuard alive, QCoro::Task<T> work, OnResult onResult, OnError onError)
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
    if (!alive)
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
    detail::runBound<T>(guardedBy(owner), std::move(work), std::move(onResult), std::move(onError));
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
