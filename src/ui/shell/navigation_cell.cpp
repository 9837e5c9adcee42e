#include "ui/shell/navigation_cell.h"

#include "ui/common/icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace peld {

NavigationCell::NavigationCell(const QString &iconName, const QString &label, Look look, QWidget *parent)
    : QAbstractButton(parent), iconName_(iconName), look_(std::move(look))
{
    exposeAccessibleControl();
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void NavigationCell::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

void NavigationCell::addAccessibleState(QAccessible::State &state) const
{
    state.selectable = true;
    state.selected = isChecked();
    state.checkable = true;
    state.checked = isChecked();
}

void NavigationCell::keyPressEvent(QKeyEvent *event)
{
    // Space presses as on any button; Enter chooses as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavigationCell::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void NavigationCell::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

QFont NavigationCell::labelFont() const
{
    QFont f = font();
    f.setPixelSize(look_.labelPixelSize);
    f.setWeight(QFont::Medium);
    return f;
}

QSize NavigationCell::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {qMax(look_.indicator.width(), metrics.horizontalAdvance(text())) + 8,
            look_.indicator.height() + look_.gap + metrics.height()};
}

QSize NavigationCell::minimumSizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {look_.indicator.width(), look_.indicator.height() + look_.gap + metrics.height()};
}

void NavigationCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const bool selected = isChecked();
    const QFont font = labelFont();
    const int lineHeight = QFontMetrics(font).height();
    const int contentHeight = look_.indicator.height() + look_.gap + lineHeight;
    const int top = (height() - contentHeight) / 2;

    const QRect pill(QPoint((width() - look_.indicator.width()) / 2, top), look_.indicator);
    if (selected || underMouse() || isDown()) {
        QColor fill = look_.indicatorColour;
        if (!selected)
            fill.setAlphaF(isDown() ? 0.30f : 0.15f);
        QPainterPath path;
        const qreal radius = look_.indicator.height() / 2.0;
        path.addRoundedRect(pill, radius, radius);
        p.fillPath(path, fill);
    }
    if (hasFocus()) {
        // The keyboard's place: a ring in the label's colour around the indicator.
        QPen ring(look_.labelSelected, 2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        const qreal radius = look_.indicator.height() / 2.0 + 3;
        p.drawRoundedRect(QRectF(pill).adjusted(-3, -3, 3, 3), radius, radius);
    }
    const QPixmap icon = materialPixmap(iconName_, selected ? look_.iconSelected : look_.icon, look_.iconSize,
                                        devicePixelRatioF());
    const QSize iconSize = icon.deviceIndependentSize().toSize();
    p.drawPixmap(pill.center().x() - iconSize.width() / 2 + 1, pill.center().y() - iconSize.height() / 2 + 1, icon);

    p.setFont(font);
    p.setPen(selected ? look_.labelSelected : look_.label);
    const QRect line(0, pill.bottom() + 1 + look_.gap, width(), lineHeight);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}

} // namespace peld
