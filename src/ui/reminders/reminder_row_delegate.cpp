#include "ui/reminders/reminder_row_delegate.h"

#include "ui/common/elided_label.h"

#include "frame/format/due_colour.h"
#include "ui/common/due_shade.h"
#include "ui/common/icons.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"
#include "ui/reminders/reminder_list_model.h"

#include <QPainter>

namespace peld {

namespace {
constexpr int sidePadding = 16;
constexpr int iconSize = 24;
constexpr int textStart = 56; // the text column of the app's list rows
constexpr int gap = 16;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}
} // namespace

QString ReminderRowDelegate::shownSubtitle(const QModelIndex &index, const QFontMetrics &metrics, int width)
{
    // The name gives way first: how soon a date is due is what the row is for.
    const QString when = index.data(ReminderListModel::whenRole).toString();
    const QString vehicle = index.data(ReminderListModel::vehicleRole).toString();
    return elidedKeepingEnd(metrics, vehicle, ReminderListModel::subtitle(QString(), when), width);
}

QSize ReminderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics metrics(option.font);
    return {textStart + 2 * sidePadding, qMax(rowHeight, 2 * metrics.height() + 20)};
}

void ReminderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Theme &theme = Theme::current();
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(r, theme.screenBackground);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        painter->fillRect(r, withAlpha(theme.primary, theme.dark ? 0.16 : 0.08));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, withAlpha(theme.onSurface, 0.04));

    const std::optional<QColor> shade = dueShade(DueColour(index.data(ReminderListModel::dueColourRole).toInt()), theme);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = materialPixmap(QStringLiteral("event"), shade.value_or(theme.onSurfaceVariant), iconSize, dpr);
    painter->drawPixmap(r.left() + sidePadding, r.center().y() - iconSize / 2 + 1, icon);

    QFont dateFont = option.font;
    if (shade)
        dateFont.setWeight(QFont::DemiBold);
    const QString date = index.data(ReminderListModel::dateRole).toString();
    const int dateWidth = QFontMetrics(dateFont).horizontalAdvance(date);
    const QRect dateRect(r.right() - sidePadding - dateWidth, r.top(), dateWidth + 1, r.height());
    painter->setFont(dateFont);
    painter->setPen(shade.value_or(theme.onSurface));
    painter->drawText(dateRect, Qt::AlignVCenter | Qt::AlignRight, date);

    const int textLeft = r.left() + textStart;
    const int textWidth = qMax(0, dateRect.left() - gap - textLeft);
    QFont subtitleFont = option.font;
    subtitleFont.setPointSizeF(option.font.pointSizeF() * 0.9);
    const QFontMetrics titleMetrics(option.font);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int block = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = r.top() + (r.height() - block) / 2;
    painter->setFont(option.font);
    painter->setPen(theme.onSurface);
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    painter->setFont(subtitleFont);
    painter->setPen(theme.onSurfaceVariant);
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, shownSubtitle(index, subtitleMetrics, textWidth));

    // The row the keys are on has a ring, not only a tint.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 6, 6);
    }

    if (index.row() + 1 < index.model()->rowCount(index.parent())) {
        painter->setPen(QPen(withAlpha(theme.outline, 0.35), 1));
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    painter->restore();
}

} // namespace peld
