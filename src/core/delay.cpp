#include "core/delay.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace peld {

namespace {

class TimerDelay final : public Delay {
public:
    QFuture<void> wait(int ms) override
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QTimer::singleShot(ms, QCoreApplication::instance(), [promise] { promise->finish(); });
        return promise->future();
    }
};

} // namespace

Delay &Delay::system()
{
    static TimerDelay delay;
    return delay;
}

} // namespace peld
