#pragma once

#include "core/errors.h"
#include "store/watch.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <utility>

namespace peld {

// The first result of a live query, for work that needs only the current state; the
// watch stops once it has delivered, failed or gone with its owner.
template <typename T>
QFuture<T> firstDelivery(Watch<T> *watch)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(watch, &WatchBase::updated, watch, [promise, answered, watch] {
        if (std::exchange(*answered, true))
            return;
        promise->addResult(watch->value());
        promise->finish();
        watch->deleteLater();
    });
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
    return promise->future();
}

} // namespace peld
