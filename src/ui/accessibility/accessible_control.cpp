#include "ui/accessibility/accessible_control.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace peld {

namespace {

class AccessibleControlWidget final : public QAccessibleWidget {
public:
    AccessibleControlWidget(QWidget *widget, AccessibleControl *control)
        : QAccessibleWidget(widget, control->accessibleRole()), control_(control)
    {
    }

    QAccessible::Role role() const override { return control_->accessibleRole(); }

    int childCount() const override { return control_->accessibleLeaf() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return control_->accessibleLeaf() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return control_->accessibleLeaf() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return control_->accessibleLeaf() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        control_->addAccessibleState(state);
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled() && control_->acceptsAccessiblePress()) {
            names << pressAction();
            if (state().checkable)
                names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if ((name == pressAction() || name == toggleAction()) && widget()->isEnabled() &&
            control_->acceptsAccessiblePress()) {
            control_->accessiblePress();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        Q_UNUSED(name);
        return {};
    }

private:
    AccessibleControl *control_;
};

QAccessibleInterface *accessibleControlFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *control = dynamic_cast<AccessibleControl *>(object);
    return control ? new AccessibleControlWidget(static_cast<QWidget *>(object), control) : nullptr;
}

} // namespace

void exposeAccessibleControl()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(&accessibleControlFactory);
}

} // namespace peld
