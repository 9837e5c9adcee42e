#pragma once

#include "core/errors.h"
#include "platform/clipboard.h"

#include <QPromise>
#include <QStringList>
#include <QFuture>

#include <memory>

namespace peld::test {

// A clipboard that keeps what it was given. With `holdBack`, each copy waits until the
// test calls finishPending(); with `failWith`, each copy fails with that sentence.
class FakeClipboard final : public Clipboard {
public:
    QStringList texts;
    bool holdBack = false;
    QString failWith;

    QFuture<void> setText(const QString &text) override
    {
        if (!failWith.isEmpty())
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(UserError(failWith)));
        texts.append(text);
        if (!holdBack)
            return QtFuture::makeReadyFuture();
        pending_ = std::make_shared<QPromise<void>>();
        pending_->start();
        return pending_->future();
    }

    void finishPending()
    {
        if (pending_)
            pending_->finish();
        pending_.reset();
    }

private:
    std::shared_ptr<QPromise<void>> pending_;
};

} // namespace peld::test
