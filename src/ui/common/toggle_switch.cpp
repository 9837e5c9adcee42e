#include "ui/common/toggle_switch.h"

#include "ui/common/theme.h"

#include <QPainter>

namespace peld {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    exposeAccessibleControl();
}

void ToggleSwitch::setOn(bool on)
{
    const bool changed = on != on_;
    on_ = on;
    update();
    if (changed) {
        QAccessible::State state;
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

void ToggleSwitch::addAccessibleState(QAccessible::State &state) const
{
    state.checkable = true;
    state.checked = on_;
}

QSize ToggleSwitch::sizeHint() const { return {52, 32}; }

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const Theme &t = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = track.height() / 2;
    QColor fill = on_ ? t.primary : t.surfaceContainerHighest;
    QColor thumb = on_ ? t.onPrimary : t.outline;
    if (!isEnabled()) {
        fill = on_ ? t.disabled : t.surfaceContainerHighest;
        thumb = t.disabled;
    }
    p.setPen(on_ ? Qt::NoPen : QPen(isEnabled() ? t.outline : t.disabled, 2));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    const qreal d = on_ ? track.height() - 8 : track.height() - 14;
    const qreal cx = on_ ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
    if (hasFocus())
        drawFocusRing(p, rect(), radius + 2);
}

} // namespace peld
