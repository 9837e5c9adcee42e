#include "ui/common/keyboard_focus.h"

#include "ui/accessibility/accessible_events.h"
#include "ui/common/app_bar.h"
#include "ui/common/theme.h"

#include <QCoreApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace peld {

namespace {

// Where a control sits for a keyboard entering a screen: its content first, then a bare
// scrolling area (which takes the focus only to scroll), then the title bar's back button.
// The title bar's other buttons (Log out, Delete...) never take the keyboard on entry:
// the next Space would press them.
enum class Entry { content, scrollArea, back, never };

constexpr const char *noEntryFocusProperty = "peldNoEntryFocus";

Entry entryOf(const QWidget *widget, const QWidget *scope)
{
    if (widget->property(noEntryFocusProperty).toBool() ||
        widget->property("variant").toString() == QLatin1String("danger"))
        return Entry::never;
    for (const QWidget *w = widget; w && w != scope; w = w->parentWidget())
        if (const auto *bar = qobject_cast<const AppBar *>(w))
            return widget == bar->backButton() ? Entry::back : Entry::never;
    if (qobject_cast<const QAbstractScrollArea *>(widget))
        return Entry::scrollArea;
    return Entry::content;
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

bool holdsTabStops(const QWidget *holder)
{
    const QList<QWidget *> inside = holder->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [holder](const QWidget *w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(holder) && !qobject_cast<const QScrollBar *>(w);
    });
}

// The first control of `scope` in tab order that the keyboard enters it by: one of its
// content, else a bare scrolling area, else the title bar's back button; else the scope.
// With `contentOnly`, one of its content or none.
QWidget *firstEntryIn(QWidget *scope, bool contentOnly = false)
{
    QWidget *scrollArea = nullptr;
    QWidget *back = nullptr;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        if (!scope->isAncestorOf(w) || !canTakeFocus(w, scope))
            continue;
        switch (entryOf(w, scope)) {
        case Entry::content:
            return w;
        case Entry::scrollArea:
            if (!scrollArea)
                scrollArea = w;
            break;
        case Entry::back:
            if (!back)
                back = w;
            break;
        case Entry::never:
            break;
        }
    }
    if (contentOnly)
        return nullptr;
    return scrollArea ? scrollArea : back ? back : scope;
}

constexpr const char *contentFocusName = "peldContentFocus";

// A screen entered before its content came (still loading, or built once its records
// arrive) holds the keyboard on its back button, its bare page or itself: once a control
// of its content shows, the keyboard moves there, unless the owner moved it meanwhile or
// the screen went out of view.
class ContentFocus final : public QObject {
public:
    ContentFocus(QWidget *scope, QWidget *holder) : QObject(scope), scope_(scope), holder_(holder)
    {
        for (QObject *earlier : scope->findChildren<QObject *>(QLatin1String(contentFocusName),
                                                               Qt::FindDirectChildrenOnly))
            if (earlier != this)
                delete earlier;
        setObjectName(QLatin1String(contentFocusName));
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && now != holder_)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == scope_ && event->type() == QEvent::Hide) {
            deleteLater();
            return false;
        }
        if (event->type() != QEvent::Show || checking_ || !watched->isWidgetType() ||
            !scope_->isAncestorOf(static_cast<QWidget *>(watched)))
            return false;
        // Whatever else shows with it is in place by the next turn.
        checking_ = true;
        QTimer::singleShot(0, this, [this] {
            checking_ = false;
            check();
        });
        return false;
    }

private:
    void check()
    {
        if (!holder_ || scope_->window()->focusWidget() != holder_ || !scope_->isVisible()) {
            if (!holder_ || !scope_->isVisible())
                deleteLater();
            return;
        }
        if (QWidget *first = firstEntryIn(scope_, true)) {
            first->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
    }

    QWidget *scope_;
    QPointer<QWidget> holder_;
    bool checking_ = false;
};

// The ring of a bare page that has the keyboard, drawn over its content (which covers the
// page itself), letting the mouse through.
class PageRing final : public QWidget {
public:
    explicit PageRing(QWidget *page) : QWidget(page)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFocusRing(painter, rect(), 2);
    }
};

// Follows what the page holds: as it shows and whenever its content is laid out anew.
class BareTabStop final : public QObject {
public:
    explicit BareTabStop(QScrollArea *area) : QObject(area), area_(area), ring_(new PageRing(area))
    {
        area->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == area_ && (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::Resize)) {
            ring_->setGeometry(area_->rect());
            ring_->setVisible(area_->hasFocus());
            ring_->raise();
        }
        if (watched == area_ && (type == QEvent::Show || type == QEvent::ChildAdded))
            follow();
        else if (watched == watchedContent_ && (type == QEvent::LayoutRequest || type == QEvent::Show))
            follow();
        return false;
    }

private:
    void follow()
    {
        QWidget *content = area_->widget();
        if (content != watchedContent_) {
            if (watchedContent_)
                watchedContent_->removeEventFilter(this);
            watchedContent_ = content;
            if (content)
                content->installEventFilter(this);
        }
        const Qt::FocusPolicy wanted = content && holdsTabStops(content) ? Qt::NoFocus : Qt::StrongFocus;
        if (area_->focusPolicy() != wanted)
            area_->setFocusPolicy(wanted);
    }

    QScrollArea *area_;
    PageRing *ring_;
    QPointer<QWidget> watchedContent_;
};

// Scrolls each page around the control that took the keyboard so that it shows; a view
// taller than its page keeps its own way (its current cell comes into view as it moves).
// While the owner works by keys, a control given the focus by the program (a dialog
// opening or closing, a screen coming in) shows its focus ring as after Tab, which Qt
// draws only once Tab was pressed in that window.
class FocusIntoView final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress)
            byKeys_ = true;
        else if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin)
            byKeys_ = false;
        if (type != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (byKeys_ && !widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            widget->update();
        }
        QTimer::singleShot(0, widget, [widget = QPointer<QWidget>(widget)] {
            if (widget && widget->hasFocus())
                showInPages(widget);
        });
        return false;
    }

private:
    static void showInPages(QWidget *widget)
    {
        for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            auto *page = qobject_cast<QScrollArea *>(w);
            if (!page || !page->widget() || !page->widget()->isAncestorOf(widget))
                continue;
            const QRect inPage(widget->mapTo(page->widget(), QPoint(0, 0)), widget->size());
            const QRect shown(-page->widget()->pos(), page->viewport()->size());
            if (inPage.height() > shown.height() && inPage.intersects(shown))
                continue;
            page->ensureWidgetVisible(widget, 8, 8);
        }
    }

    bool byKeys_ = false;
};

// While the work a control started runs (the control disabled), the keyboard waits on the
// control Qt handed it to as this one was disabled (the next button along, the title bar's
// Back), or on none: screen readers are not told of that one, so the owner does not hear
// the keyboard leave. Enabled again with the keyboard still waiting, the control takes it
// back, unheard when screen readers still have it as the focus. A move by the owner or by
// the program (Tab, a click, a screen coming in) ends the wait where it leads.
class FocusKeeper final : public QObject {
public:
    explicit FocusKeeper(QWidget *control) : QObject(control), control_(control)
    {
        // Found again by name: a class without its own meta-object would match any child.
        setObjectName(objectNameOfKeeper());
        control->installEventFilter(this);
    }

    ~FocusKeeper() override { unpark(); }

    static QString objectNameOfKeeper() { return QStringLiteral("peldFocusKeeper"); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == control_)
            followControl(event);
        else if (watched == waitingOn_ && event->type() == QEvent::FocusOut)
            followWaiting(static_cast<QFocusEvent *>(event)->reason());
        return false;
    }

private:
    void followControl(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            hasIt_ = true;
            // Handed on by a control being disabled (the next button along): not its own.
            handedOn_ = passingOn() && !passingOn()->isEnabled();
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (!control_->isEnabled() && !handedOn_)
                hold(QApplication::focusWidget());
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                hasIt_ = false;
            break;
        }
        case QEvent::EnabledChange:
            if (control_->isEnabled() && held_)
                giveBack();
            // In a window in the background (a dialog just closed) Qt hands the keyboard on
            // without telling the control.
            else if (!control_->isEnabled() && !held_ && hasIt_ && !handedOn_ &&
                     control_->window()->focusWidget() != control_)
                hold(control_->window()->focusWidget());
            break;
        default:
            break;
        }
    }

    void followWaiting(Qt::FocusReason reason)
    {
        // Handed on again, as the one it waited on was disabled in turn.
        if (!waitingOn_->isEnabled()) {
            park(QApplication::focusWidget());
            return;
        }
        // A dialog or a list opening over it.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return;
        held_ = false;
        hasIt_ = false;
        unpark();
        if (passingOn() == control_)
            passingOn() = nullptr;
    }

    void hold(QWidget *waitingOn)
    {
        held_ = true;
        passingOn() = control_;
        park(waitingOn);
    }

    void giveBack()
    {
        held_ = false;
        hasIt_ = false;
        if (passingOn() == control_)
            passingOn() = nullptr;
        const bool waiting = control_->window()->focusWidget() == waitingOn_.data();
        unpark();
        if (!waiting || !control_->isVisible())
            return;
        giveFocusBackQuietly(control_);
    }

    void park(QWidget *on)
    {
        unpark();
        if (!on || on == control_)
            return;
        waitingOn_ = on;
        on->installEventFilter(this);
        setFocusUntold(on, true);
    }

    void unpark()
    {
        if (waitingOn_) {
            waitingOn_->removeEventFilter(this);
            setFocusUntold(waitingOn_, false);
        }
        waitingOn_ = nullptr;
    }

    // The control whose work holds the keyboard for it now.
    static QPointer<QWidget> &passingOn()
    {
        static QPointer<QWidget> control;
        return control;
    }

    QWidget *control_;
    QPointer<QWidget> waitingOn_;
    bool held_ = false;
    bool handedOn_ = false;
    // Its window's keyboard is on it, as far as the events tell.
    bool hasIt_ = false;
};

class ArrowStops final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (sending_ || event->type() != QEvent::KeyPress || !qobject_cast<QAbstractButton *>(watched))
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            break;
        default:
            return false;
        }
        auto *from = static_cast<QWidget *>(watched);
        // Qt moves only to buttons that take Tab: those left out lose it while the key is
        // handled.
        QList<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> leftOut;
        const QList<QAbstractButton *> buttons = from->window()->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button != from && (button->focusPolicy() & Qt::TabFocus) && entryOf(button, nullptr) == Entry::never) {
                leftOut.append({button, button->focusPolicy()});
                button->setFocusPolicy(Qt::NoFocus);
            }
        }
        if (leftOut.isEmpty())
            return false;
        sending_ = true;
        QCoreApplication::sendEvent(watched, event);
        sending_ = false;
        for (const auto &[button, policy] : std::as_const(leftOut))
            if (button)
                button->setFocusPolicy(policy);
        return true;
    }

private:
    bool sending_ = false;
};

} // namespace

void keepArrowsOffTitleBarActions()
{
    static QObject *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new ArrowStops(qApp);
    qApp->installEventFilter(installed);
}

void giveFocusBackQuietly(QWidget *control)
{
    const bool heardThere = focusLastToldIs(control);
    setFocusUntold(control, heardThere);
    control->setFocus(Qt::OtherFocusReason);
    if (heardThere)
        setFocusUntold(control, false);
}

void keepFocusThroughWork(QWidget *control)
{
    if (control && !control->findChild<QObject *>(FocusKeeper::objectNameOfKeeper(), Qt::FindDirectChildrenOnly))
        new FocusKeeper(control);
}

void bringFocusIntoView()
{
    static QObject *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new FocusIntoView(qApp);
    qApp->installEventFilter(installed);
}

void tabStopOnlyWhenBare(QScrollArea *area) { new BareTabStop(area); }

void neverFocusOnEntry(QWidget *control) { control->setProperty(noEntryFocusProperty, true); }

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
    if (last && last != scope && canTakeFocus(last, scope) && entryOf(last, scope) != Entry::never)
        return last;
    return firstEntryIn(scope);
}

void focusInto(QWidget *scope, Qt::FocusReason reason)
{
    QWidget *target = focusTargetIn(scope);
    if (!target)
        return;
    target->setFocus(reason);
    scope = innermostScope(scope);
    if (target == scope || entryOf(target, scope) != Entry::content)
        new ContentFocus(scope, target);
}

void showInPage(QAbstractItemView *view, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    for (QWidget *w = view->parentWidget(); w; w = w->parentWidget()) {
        auto *page = qobject_cast<QScrollArea *>(w);
        if (!page || !page->widget() || !page->widget()->isAncestorOf(view))
            continue;
        const QRect cell = view->visualRect(index);
        if (cell.isValid()) {
            const QPoint centre = view->viewport()->mapTo(page->widget(), cell.center());
            page->ensureVisible(centre.x(), centre.y(), cell.width() / 2, cell.height() / 2 + 4);
        }
        break;
    }
}

void layOutPageNow(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->activate();
        auto *page = qobject_cast<QScrollArea *>(w);
        if (page && page->widget() && page->widget()->isAncestorOf(widget)) {
            // The page takes its content's new size as it hears of the change.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(page, &request);
            return;
        }
    }
}

void showInPage(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto *page = qobject_cast<QScrollArea *>(w);
        if (page && page->widget() && page->widget()->isAncestorOf(widget)) {
            page->ensureWidgetVisible(widget, 8, 8);
            return;
        }
    }
}

} // namespace peld
