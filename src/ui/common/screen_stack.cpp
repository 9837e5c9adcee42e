#include "ui/common/screen_stack.h"

#include "core/bound_task.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/enter_presses.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/screen_names.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace peld {

namespace {
constexpr const char *backAllowedProperty = "peldBackAllowed";
constexpr const char *leaveCheckName = "peldLeaveCheck";

// Lives as a child of its screen.
class LeaveCheck final : public QObject {
public:
    LeaveCheck(QWidget *screen, std::function<bool()> hasChanges) : QObject(screen), hasChanges_(std::move(hasChanges))
    {
        setObjectName(QLatin1String(leaveCheckName));
    }
    bool hasChanges() const { return hasChanges_ && hasChanges_(); }

private:
    std::function<bool()> hasChanges_;
};

bool holdsChanges(const QWidget *screen)
{
    const auto *check = screen->findChild<LeaveCheck *>(QLatin1String(leaveCheckName), Qt::FindDirectChildrenOnly);
    return check && check->hasChanges();
}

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

// The field a freshly shown screen starts in: the one the screen chose itself when it
// takes typing, else its first field that does, in tab order; else the screen's choice
// or the screen itself, so keys reach its shortcuts.
void focusFirstField(QWidget *screen)
{
    QWidget *chosen = screen->focusWidget();
    const bool chosenIsOk = chosen && chosen != screen && canTakeFocus(chosen, screen);
    if (chosenIsOk && takesTyping(chosen)) {
        chosen->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (takesTyping(w) && canTakeFocus(w, screen)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (chosenIsOk)
        chosen->setFocus(Qt::OtherFocusReason);
    else
        focusInto(screen);
}
} // namespace

ScreenStack::ScreenStack(QWidget *parent) : QStackedWidget(parent)
{
    pressFocusedButtonsOnEnter();
    nameScreensForScreenReaders();
    bringFocusIntoView();
    keepArrowsOffTitleBarActions();
    // A control that had the focus and was deleted (a row removed, a page rebuilt) leaves
    // the window without one; the keys would reach nothing.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            QTimer::singleShot(0, this, &ScreenStack::keepFocusInside);
    });
}

void ScreenStack::keepFocusInside()
{
    QWidget *screen = top();
    if (!screen || QApplication::focusWidget() || !isVisible() || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget())
        return;
    // A dialog that closed may leave no window of the application active: this one takes
    // the keyboard back, as long as no other window of ours holds it.
    if (!window()->isActiveWindow()) {
        if (QApplication::activeWindow())
            return;
        window()->activateWindow();
    }
    // The window may hold on to a control given the focus while it was not active (a
    // dialog that closed handing it back): that one, even in the title bar, takes it.
    if (QWidget *held = window()->focusWidget(); held && held != screen && canTakeFocus(held, screen)) {
        held->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusInto(screen);
}

void ScreenStack::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (count() > 1) {
            goBack();
            return;
        }
    }
    QStackedWidget::keyPressEvent(event);
}

void ScreenStack::push(QWidget *screen)
{
    if (QWidget *opener = QApplication::focusWidget(); opener && isAncestorOf(opener))
        openers_.insert(screen, opener);
    const QPointer<QWidget> chosen = screen->focusWidget();
    addWidget(screen);
    // Taking the screen in forgets the field it chose while on its own; give it back.
    if (chosen && screen->isAncestorOf(chosen))
        chosen->setFocus();
    setCurrentWidget(screen);
    // The stack hands the keyboard to the screen's first Tab stop as it comes in (the title
    // bar's back button): that is not the screen's choice.
    if (QWidget *taken = screen->focusWidget(); taken && taken != chosen.data())
        taken->clearFocus();
    focusFirstField(screen);
}

void ScreenStack::removeTop()
{
    QWidget *screen = top();
    openers_.remove(screen);
    removeWidget(screen);
    screen->hide();
    Q_EMIT popped(screen);
    screen->deleteLater();
}

void ScreenStack::pop()
{
    QPointer<QWidget> opener;
    if (count() > 1) {
        opener = openers_.value(top());
        removeTop();
    }
    if (QWidget *shown = top())
        focusAfterPop(shown, opener);
}

void ScreenStack::popToFirst()
{
    QPointer<QWidget> opener;
    while (count() > 1) {
        opener = openers_.value(top());
        removeTop();
    }
    if (QWidget *shown = top())
        focusAfterPop(shown, opener);
}

void ScreenStack::focusAfterPop(QWidget *shown, const QPointer<QWidget> &opener)
{
    setCurrentWidget(shown);
    // A dialog or another window holding the keyboard keeps it.
    if (const QWidget *now = QApplication::focusWidget(); now && now->window() != window())
        return;
    if (opener && canTakeFocus(opener, shown))
        opener->setFocus(Qt::OtherFocusReason);
    else
        focusInto(shown);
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
    if (holdsChanges(screen)) {
        askToDiscard(screen);
        return false;
    }
    pop();
    return true;
}

void ScreenStack::askToDiscard(QWidget *screen)
{
    if (std::exchange(asking_, true))
        return;
    const QPointer<QWidget> asked(screen);
    bindResult(this, discardChangesDialog(screen), [this, asked](bool discard) {
        asking_ = false;
        if (discard && asked && top() == asked)
            pop();
    });
}

void ScreenStack::setBackAllowed(QWidget *screen, bool allowed)
{
    screen->setProperty(backAllowedProperty, allowed);
}

void ScreenStack::setLeaveCheck(QWidget *screen, std::function<bool()> hasChanges)
{
    delete screen->findChild<LeaveCheck *>(QLatin1String(leaveCheckName), Qt::FindDirectChildrenOnly);
    new LeaveCheck(screen, std::move(hasChanges));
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
