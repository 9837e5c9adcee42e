#pragma once

#include "core/errors.h"
#include "platform/save_location_picker.h"

#include <QList>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <memory>

namespace peld::test {

// A save dialog that opens nothing: it records each request and answers when the test
// says so (answer, cancel, fail), or at once with `answerAtOnce` when that is set.
class FakeSaveLocationPicker final : public SaveLocationPicker {
public:
    QFuture<std::optional<QString>> chooseSaveLocation(QWidget *parent, const SaveRequest &request) override
    {
        requests.append(request);
        parents.append(parent);
        pending_ = std::make_shared<QPromise<std::optional<QString>>>();
        pending_->start();
        QFuture<std::optional<QString>> future = pending_->future();
        if (answerAtOnce)
            answer(*answerAtOnce);
        return future;
    }

    bool isAsking() const { return pending_ != nullptr; }
    // The owner picks `path`, or cancels with nothing.
    void answer(const std::optional<QString> &path)
    {
        if (!pending_)
            return;
        auto promise = std::exchange(pending_, nullptr);
        promise->addResult(path);
        promise->finish();
    }
    void fail(const QString &sentence)
    {
        if (!pending_)
            return;
        auto promise = std::exchange(pending_, nullptr);
        promise->setException(std::make_exception_ptr(UserError(sentence)));
        promise->finish();
    }

    std::optional<std::optional<QString>> answerAtOnce;
    QList<SaveRequest> requests;
    QList<QPointer<QWidget>> parents;

private:
    std::shared_ptr<QPromise<std::optional<QString>>> pending_;
};

} // namespace peld::test
