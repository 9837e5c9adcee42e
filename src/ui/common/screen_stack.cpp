#include "ui/common/screen_stack.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>

namespace peld {

namespace {
constexpr const char *backAllowedProperty = "peldBackAllowed";

bool takesTyping(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

bool canFocus(const QWidget *w, const QWidget *screen)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(screen);
}

// The field a freshly shown screen starts in: the one the screen chose itself when it
// takes typing, else its first field that does, in tab order; else the screen's choice
// or the screen itself, so keys reach its shortcuts.
void focusFirstField(QWidget *screen)
{
    QWidget *chosen = screen->focusWidget();
    const bool chosenIsOk = chosen && chosen != screen && screen->isAncestorOf(chosen) && canFocus(chosen, screen);
    if (chosenIsOk && takesTyping(chosen)) {
        chosen->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && takesTyping(w) && canFocus(w, screen)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (chosenIsOk)
        chosen->setFocus(Qt::OtherFocusReason);
    else
        screen->setFocus();
}
} // namespace

ScreenStack::ScreenStack(QWidget *parent) : QStackedWidget(parent)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { goBack(); });
}

void ScreenStack::push(QWidget *screen)
{
    const QPointer<QWidget> chosen = screen->focusWidget();
    addWidget(screen);
    // Taking the screen in forgets the field it chose while on its own; give it back.
    if (chosen && screen->isAncestorOf(chosen))
        chosen->setFocus();
    setCurrentWidget(screen);
    focusFirstField(screen);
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
