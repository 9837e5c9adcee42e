#include "ui/common/keyboard_focus.h"

#include "ui/common/app_bar.h"

#include <QWidget>

namespace peld {

namespace {

bool inTitleBar(const QWidget *widget, const QWidget *scope)
{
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
    QWidget *titleBarChoice = nullptr;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        if (!scope->isAncestorOf(w) || !canTakeFocus(w, scope))
            continue;
        if (!inTitleBar(w, scope))
            return w;
        if (!titleBarChoice)
            titleBarChoice = w;
    }
    return titleBarChoice ? titleBarChoice : scope;
}

void focusInto(QWidget *scope, Qt::FocusReason reason)
{
    if (QWidget *target = focusTargetIn(scope))
        target->setFocus(reason);
}

} // namespace peld
