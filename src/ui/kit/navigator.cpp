#include "ui/kit/navigator.h"

#include "ui/common/screen_stack.h"

#include <QPromise>
#include <QWidget>

#include <memory>
#include <utility>

namespace peld {

namespace {

constexpr auto slotName = "peldScreenResult";

// Lives as a child of the opened screen; answers the waiting caller when the screen
// leaves its stack or is destroyed, with the result handed over by then (if any).
class ScreenResult final : public QObject {
public:
    explicit ScreenResult(QWidget *screen) : QObject(screen)
    {
        setObjectName(QLatin1String(slotName));
        promise_.start();
    }
    ~ScreenResult() override { answer(); }
    QFuture<QVariant> future() { return promise_.future(); }
    void set(const QVariant &value) { value_ = value; }
    void answer()
    {
        if (std::exchange(answered_, true))
            return;
        promise_.addResult(value_);
        promise_.finish();
    }

private:
    QPromise<QVariant> promise_;
    QVariant value_;
    bool answered_ = false;
};

void close(QWidget *screen)
{
    ScreenStack *stack = ScreenStack::of(screen);
    if (stack && stack->top() == screen) {
        stack->pop();
        return;
    }
    if (stack)
        stack->removeWidget(screen);
    if (auto *slot = screen->findChild<ScreenResult *>(QLatin1String(slotName), Qt::FindDirectChildrenOnly))
        slot->answer();
    screen->hide();
    screen->deleteLater();
}

} // namespace

void Navigator::push(QWidget *from, QWidget *screen)
{
    if (ScreenStack *stack = from ? ScreenStack::of(from) : nullptr) {
        stack->push(screen);
        return;
    }
    // No stack (a screen shown on its own): the screen gets a window of its own.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(from ? from->window()->size() : QSize(800, 600));
    screen->show();
}

QFuture<QVariant> Navigator::pushForValue(QWidget *from, QWidget *screen)
{
    auto *result = new ScreenResult(screen);
    QFuture<QVariant> future = result->future();
    if (ScreenStack *stack = from ? ScreenStack::of(from) : nullptr) {
        QObject::connect(stack, &ScreenStack::popped, result, [result, screen](QWidget *popped) {
            if (popped == screen)
                result->answer();
        });
    }
    push(from, screen);
    return future;
}

void Navigator::finishWithValue(QWidget *screen, const QVariant &result)
{
    if (auto *slot = screen->findChild<ScreenResult *>(QLatin1String(slotName), Qt::FindDirectChildrenOnly))
        slot->set(result);
    close(screen);
}

void Navigator::leave(QWidget *screen) { close(screen); }

} // namespace peld
