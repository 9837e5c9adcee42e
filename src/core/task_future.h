#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace peld {

// Settles a started promise with what `work()` gives: its result, or the exception it
// threw; then finishes it. The one place a promise is filled from work.
template <typename T, typename F>
void settlePromise(QPromise<T> &promise, F &&work)
{
    try {
        if constexpr (std::is_void_v<T>)
            std::forward<F>(work)();
        else
            promise.addResult(std::forward<F>(work)());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

// A future answered exactly once, by whichever comes first: a value, a failure, or (for
// void) plain completion. Later answers are ignored, so several signals may race to give
// it. Copies share the one answer.
template <typename T>
class OnceAnswer {
public:
    OnceAnswer() : state_(std::make_shared<State>()) { state_->promise.start(); }

    QFuture<T> future() const { return state_->promise.future(); }
    bool answered() const { return state_->answered; }

    template <typename... V>
    void answer(V &&...value) const
    {
        if (std::exchange(state_->answered, true))
            return;
        if constexpr (!std::is_void_v<T>)
            state_->promise.addResult(std::forward<V>(value)...);
        state_->promise.finish();
    }

    void fail(std::exception_ptr error) const
    {
        if (std::exchange(state_->answered, true))
            return;
        state_->promise.setException(error);
        state_->promise.finish();
    }

private:
    struct State {
        QPromise<T> promise;
        bool answered = false;
    };
    std::shared_ptr<State> state_;
};

// The future of a coroutine task, for callers that take a QFuture. A failure of the task
// reaches whoever waits on the future as itself.
template <typename T>
QFuture<T> toFuture(QCoro::Task<T> task)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    [](QCoro::Task<T> running, std::shared_ptr<QPromise<T>> result) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(running);
            else
                result->addResult(co_await std::move(running));
        } catch (...) {
            result->setException(std::current_exception());
        }
        result->finish();
    }(std::move(task), promise);
    return promise->future();
}

// A coroutine task over a future, for callers that take a task.
template <typename T>
QCoro::Task<T> toTask(QFuture<T> future)
{
    co_return co_await future;
}

} // namespace peld
