#pragma once

#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace peld {

// The answer of a dialog opened with open(): `fromResult` of its result when it
// finishes, `whenGone` when it is destroyed first. Answers exactly once.
template <typename T>
QFuture<T> dialogAnswer(QDialog *dialog, std::function<T(int)> fromResult, T whenGone)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    auto answer = [promise, answered](T value) {
        if (std::exchange(*answered, true))
            return;
        promise->addResult(std::move(value));
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer, fromResult = std::move(fromResult)](int result) { answer(fromResult(result)); });
    QObject::connect(dialog, &QObject::destroyed, [answer, whenGone] { answer(whenGone); });
    return promise->future();
}

// Finishes when the dialog closes or is destroyed.
inline QFuture<void> dialogClosed(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto done = [promise, answered = std::make_shared<bool>(false)] {
        if (!std::exchange(*answered, true))
            promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, done);
    QObject::connect(dialog, &QObject::destroyed, done);
    return promise->future();
}

} // namespace peld
