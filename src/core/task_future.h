#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace peld {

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

} // namespace peld
