#include "ui/common/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace peld {

namespace {

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *control = qobject_cast<QWidget *>(watched);
        if (!control || control->hasFocus())
            return false;
        // Ignored and filtered: the control never sees it and Qt hands it to the parent.
        event->ignore();
        return true;
    }
};

} // namespace

void takeWheelOnlyWhenFocused(QWidget *control)
{
    static WheelGuard *const guard = new WheelGuard;
    // Not Qt::WheelFocus: a turn of the wheel alone must not give the focus.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(guard);
}

} // namespace peld
