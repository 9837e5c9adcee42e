#pragma once

#include "core/task_future.h"

#include <QDialog>
#include <QFuture>

#include <functional>

namespace peld {

// The answer of a dialog opened with open(): `fromResult` of its result when it
// finishes, `whenGone` when it is destroyed first. Answers exactly once.
template <typename T>
QFuture<T> dialogAnswer(QDialog *dialog, std::function<T(int)> fromResult, T whenGone)
{
    const OnceAnswer<T> answer;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer, fromResult = std::move(fromResult)](int result) { answer.answer(fromResult(result)); });
    QObject::connect(dialog, &QObject::destroyed, [answer, whenGone] { answer.answer(whenGone); });
    return answer.future();
}

// Finishes when the dialog closes or is destroyed.
inline QFuture<void> dialogClosed(QDialog *dialog)
{
    const OnceAnswer<void> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed.answer(); });
    QObject::connect(dialog, &QObject::destroyed, [closed] { closed.answer(); });
    return closed.future();
}

} // namespace peld
