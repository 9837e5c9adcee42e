#pragma once

#include "core/errors.h"
#include "store/watch.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <utility>

namespace peld {

// The first result of a live query, for a one-time read; then the watch is deleted. The
// result is moved out of the watch, not copied: a long list costs the interface thread
// nothing to hand on. Fails with the query's message, or with a UserError when the watch
// goes with its owner first (the caller has gone too, so nobody shows it).
template <typename T>
QFuture<T> firstDelivery(Watch<T> *watch)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    auto deliver = [promise, answered, watch] {
        if (std::exchange(*answered, true))
            return;
        promise->addResult(watch->takeValue());
        promise->finish();
        watch->deleteLater();
    };
    QObject::connect(watch, &WatchBase::updated, watch, deliver);
    QObject::connect(watch, &WatchBase::failed, watch, [promise, answered, watch](const QString &message) {
        if (std::exchange(*answered, true))
            return;
        promise->setException(std::make_exception_ptr(UserError(message)));
        promise->finish();
        watch->deleteLater();
    });
    QObject::connect(watch, &QObject::destroyed, [promise, answered] {
        if (std::exchange(*answered, true))
            return;
        promise->setException(std::make_exception_ptr(UserError(QObject::tr("The list was closed."))));
        promise->finish();
    });
    if (watch->hasValue())
        deliver();
    return promise->future();
}

} // namespace peld
