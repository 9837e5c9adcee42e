#include "ui/common/keyboard_focus.h"

#include "ui/common/app_bar.h"
#include "ui/common/screen_stack.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace peld {

namespace {

// The title bar's buttons, and the scrolling areas that take the focus only to scroll:
// a keyboard entering a screen lands on them only when there is nothing else.
bool lastChoice(const QWidget *widget, const QWidget *scope)
{
    if (qobject_cast<const QAbstractScrollArea *>(widget))
        return true;
    for (const QWidget *w = widget; w && w != scope; w = w->parentWidget())
        if (qobject_cast<const AppBar *>(w))
            return true;
    return false;
}

QWidget *innermostScope(QWidget *scope)
{
    while (QWidget *proxy = scope->focusProxy()) {
        if (!scope->isAncestorOf(proxy))
            break;
        scope = proxy;
    }
    return scope;
}

} // namespace

bool canTakeFocus(const QWidget *widget, const QWidget *scope)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(scope) &&
           (widget == scope || scope->isAncestorOf(widget));
}

QWidget *focusTargetIn(QWidget *scope)
{
    if (!scope)
        return nullptr;
    scope = innermostScope(scope);
    QWidget *last = scope->focusWidget();
    if (last && last != scope && canTakeFocus(last, scope))
        return last;
    QWidget *fallback = nullptr;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        if (!scope->isAncestorOf(w) || !canTakeFocus(w, scope))
            continue;
        if (!lastChoice(w, scope))
            return w;
        if (!fallback)
            fallback = w;
    }
    return fallback ? fallback : scope;
}

void focusInto(QWidget *scope, Qt::FocusReason reason)
{
    if (QWidget *target = focusTargetIn(scope))
        target->setFocus(reason);
}

void returnFocusAfter(QDialog *dialog)
{
    const QPointer<QWidget> before = QApplication::focusWidget();
    const QPointer<QWidget> owner = dialog->parentWidget();
    QObject::connect(dialog, &QDialog::finished, dialog, [before, owner] {
        QWidget *back = before && before->isVisible() && before->isEnabled() ? before.data() : nullptr;
        QWidget *window = back ? back->window() : owner ? owner->window() : nullptr;
        if (!window)
            return;
        // The window system gives the window back its focus only on some platforms.
        window->activateWindow();
        if (back) {
            back->setFocus(Qt::OtherFocusReason);
            return;
        }
        ScreenStack *stack = ScreenStack::of(owner);
        focusInto(stack && stack->top() ? stack->top() : owner.data());
    });
}

} // namespace peld
