#include "core/delay.h"

#include "core/task_future.h"

#include <QCoreApplication>
#include <QTimer>

namespace peld {

namespace {

class TimerDelay final : public Delay {
public:
    QFuture<void> wait(int ms) override
    {
        const OnceAnswer<void> done;
        QTimer::singleShot(ms, QCoreApplication::instance(), [done] { done.answer(); });
        return done.future();
    }
};

} // namespace

Delay &Delay::system()
{
    static TimerDelay delay;
    return delay;
}

} // namespace peld
