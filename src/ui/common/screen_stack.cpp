#include "ui/common/screen_stack.h"

#include <QShortcut>

namespace peld {

namespace {
constexpr const char *backAllowedProperty = "peldBackAllowed";
}

ScreenStack::ScreenStack(QWidget *parent) : QStackedWidget(parent)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { goBack(); });
}

void ScreenStack::push(QWidget *screen)
{
    addWidget(screen);
    setCurrentWidget(screen);
    screen->setFocus();
}

void ScreenStack::removeTop()
{
    QWidget *screen = top();
    removeWidget(screen);
    screen->hide();
    Q_EMIT popped(screen);
    screen->deleteLater();
}

void ScreenStack::pop()
{
    if (count() > 1)
        removeTop();
    if (QWidget *shown = top())
        setCurrentWidget(shown);
}

void ScreenStack::popToFirst()
{
    while (count() > 1)
        removeTop();
    if (QWidget *shown = top())
        setCurrentWidget(shown);
}

void ScreenStack::resetTo(QWidget *screen)
{
    while (count() > 0)
        removeTop();
    push(screen);
}

QWidget *ScreenStack::top() const { return count() > 0 ? widget(count() - 1) : nullptr; }

bool ScreenStack::goBack()
{
    QWidget *screen = top();
    if (count() < 2 || !screen)
        return false;
    const QVariant allowed = screen->property(backAllowedProperty);
    if (allowed.isValid() && !allowed.toBool())
        return false;
    pop();
    return true;
}

void ScreenStack::setBackAllowed(QWidget *screen, bool allowed)
{
    screen->setProperty(backAllowedProperty, allowed);
}

ScreenStack *ScreenStack::of(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<ScreenStack *>(w))
            return stack;
    }
    return nullptr;
}

} // namespace peld
