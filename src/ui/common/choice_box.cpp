#include "ui/common/choice_box.h"

#include "ui/accessibility/accessible_widgets.h"
#include "ui/common/record_text.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace peld {

namespace {

// How wide the list of a narrower box may grow for its entries.
constexpr int widestList = 320;

} // namespace

ChoiceBox::ChoiceBox(QWidget *parent) : QComboBox(parent)
{
    exposeAccessibleWidgets();
    view()->setTextElideMode(Qt::ElideRight);
}

QSize ChoiceBox::minimumSizeHint() const
{
    // A layout may narrow it to a dozen characters, whatever its entries.
    QSize least = QComboBox::minimumSizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize dozen(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 12, fontMetrics().height());
    least.setWidth(qMin(least.width(), style()->sizeFromContents(QStyle::CT_ComboBox, &option, dozen, this).width()));
    return least;
}

QRect ChoiceBox::textRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

bool ChoiceBox::showsPlaceholder() const { return currentIndex() < 0 && !placeholderText().isEmpty(); }

QString ChoiceBox::shownText() const
{
    const QString text = oneLine(showsPlaceholder() ? placeholderText() : currentText());
    return fontMetrics().elidedText(text, Qt::ElideRight, textRect().width() - 2);
}

void ChoiceBox::paintEvent(QPaintEvent *)
{
    // As QComboBox draws itself, with the choice cut to the field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (showsPlaceholder())
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    if (!isEditable())
        option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ChoiceBox::showPopup()
{
    QComboBox::showPopup();
    // Qt widens the list to its longest entry, up to the screen's width, and may lay it
    // over the box. It goes under the box (over it when there is no room below), as wide
    // as the box or a little wider for a narrow box, never wider than the window and the
    // screen, its start at the box's where it fits: a long entry ends in "...".
    QWidget *popup = view()->window();
    const QWidget *host = window();
    if (!popup || popup == host)
        return;
    QRect area(host->mapToGlobal(QPoint(0, 0)), host->size());
    if (const QScreen *shown = screen())
        area &= shown->availableGeometry();
    if (area.isEmpty())
        return;
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    QRect placed = popup->geometry();
    const int widest = qMax(field.width(), widestList);
    placed.setWidth(qMin(qBound(field.width(), placed.width(), widest), area.width()));
    placed.moveLeft(qBound(area.left(), field.left(), area.right() + 1 - placed.width()));
    const int below = area.bottom() - field.bottom();
    const int above = field.top() - area.top();
    if (placed.height() <= below || below >= above) {
        placed.setHeight(qMin(placed.height(), below));
        placed.moveTop(field.bottom() + 1);
    } else {
        placed.setHeight(qMin(placed.height(), above));
        placed.moveBottom(field.top() - 1);
    }
    if (placed != popup->geometry())
        popup->setGeometry(placed);
}

} // namespace peld
