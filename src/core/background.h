#pragma once

#include "core/task_future.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace peld {

// Runs `work` on the global thread pool. Unlike QtConcurrent::run, an exception thrown by
// `work` reaches whoever waits on the future as itself (not wrapped in
// QUnhandledException), so a UserError stays a UserError.
template <typename F>
auto runInBackground(F work) -> QFuture<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, work = std::move(work)]() mutable { settlePromise(*promise, std::move(work)); });
    return future;
}

} // namespace peld
