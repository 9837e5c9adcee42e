#include "ui/kit/floating_add_button.h"

#include "ui/common/icons.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QEvent>

namespace peld {

namespace {
constexpr int diameter = 56;
constexpr int margin = Spacing::l; // from the window's edges
} // namespace

FloatingAddButton::FloatingAddButton(const QString &toolTip, QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("addButton"));
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(diameter, diameter);
    setIconSize(QSize(24, 24));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    parent->installEventFilter(this);
    restyle();
    place();
    raise();
}

bool FloatingAddButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
        raise();
    }
    return QToolButton::eventFilter(watched, event);
}

void FloatingAddButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QToolButton::changeEvent(event);
}

void FloatingAddButton::place()
{
    const QWidget *area = parentWidget();
    move(area->width() - diameter - margin - 8, area->height() - diameter - margin);
}

void FloatingAddButton::restyle()
{
    const Theme &theme = Theme::current();
    setIcon(materialIcon(QStringLiteral("add"), theme.fabForeground, 24));
    const QString sheet = QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }"
                                 "QToolButton:hover { background: %2; }"
                                 "QToolButton:focus { border: 2px solid %3; }")
                      .arg(theme.fabBackground.name(), theme.fabBackground.darker(108).name(),
                           theme.fabForeground.name());
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

} // namespace peld
