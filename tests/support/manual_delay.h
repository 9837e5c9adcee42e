#pragma once

#include "core/delay.h"

#include <QList>
#include <QPromise>

#include <memory>

namespace peld::test {

// A delay that ends only when the test says so: `requested()` lists the waits asked for,
// `finishAll()` ends every pending one.
class ManualDelay final : public Delay {
public:
    QFuture<void> wait(int ms) override
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        pending_.append(promise);
        requested_.append(ms);
        return promise->future();
    }

    const QList<int> &requested() const { return requested_; }
    int pendingCount() const { return int(pending_.size()); }

    void finishAll()
    {
        const auto pending = std::exchange(pending_, {});
        for (const auto &promise : pending)
            promise->finish();
    }

private:
    QList<std::shared_ptr<QPromise<void>>> pending_;
    QList<int> requested_;
};

} // namespace peld::test
