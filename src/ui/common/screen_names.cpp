#include "ui/common/screen_names.h"

#include "ui/accessibility/accessible_control.h"
#include "ui/common/app_bar.h"

#include <QAccessibleWidget>
#include <QStackedWidget>

namespace peld {

namespace {

QString screenTitle(const QWidget *screen)
{
    if (!screen->accessibleName().isEmpty())
        return screen->accessibleName();
    const auto *bar = screen->findChild<AppBar *>(QString(), Qt::FindDirectChildrenOnly);
    return bar ? bar->title() : QString();
}

bool isScreen(const QWidget *widget) { return qobject_cast<const QStackedWidget *>(widget->parentWidget()); }

// A plain container of ours: a screen is spoken by its title alone (the role a screen
// reader names without adding a word of its own), anything else stays a filler.
class ScreenAccessible final : public QAccessibleWidget {
public:
    explicit ScreenAccessible(QWidget *widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override
    {
        return isScreen(widget()) && !screenTitle(widget()).isEmpty() ? QAccessible::LayeredPane
                                                                       : QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isScreen(widget()))
            return screenTitle(widget());
        return QAccessibleWidget::text(t);
    }
};

// A stacked widget says nothing of its own: only its page is heard.
class StackAccessible final : public QAccessibleWidget {
public:
    explicit StackAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    int childCount() const override
    {
        const auto *stack = static_cast<const QStackedWidget *>(widget());
        return stack->currentWidget() ? 1 : 0;
    }

    QAccessibleInterface *child(int index) const override
    {
        const auto *stack = static_cast<const QStackedWidget *>(widget());
        return index == 0 && stack->currentWidget() ? QAccessible::queryAccessibleInterface(stack->currentWidget())
                                                    : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *stack = static_cast<const QStackedWidget *>(widget());
        return child && child->object() == stack->currentWidget() ? 0 : -1;
    }
};

// Whether `object`'s own class is one of ours deriving from QWidget alone.
bool plainWidgetOfOurs(const QString &className, QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    if (className != QLatin1String(meta->className()) || !className.startsWith(QLatin1String("peld::")))
        return false;
    if (dynamic_cast<AccessibleControl *>(object))
        return false;
    while (meta && QLatin1String(meta->className()).startsWith(QLatin1String("peld::")))
        meta = meta->superClass();
    return meta == &QWidget::staticMetaObject;
}

QAccessibleInterface *screenFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *stack = qobject_cast<QStackedWidget *>(widget);
        stack && className == QLatin1String(object->metaObject()->className()) && stack->accessibleName().isEmpty())
        return new StackAccessible(widget);
    if (plainWidgetOfOurs(className, object))
        return new ScreenAccessible(widget);
    return nullptr;
}

} // namespace

void nameScreensForScreenReaders()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(&screenFactory);
}

} // namespace peld
