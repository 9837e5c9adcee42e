#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>

namespace peld {

// Draws one reminder row: the calendar icon and the date at the end in the due colour
// (the date semi-bold when coloured), the kind's label over the vehicle and when it is
// due, and a thin divider under every row but the last.
class ReminderRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The row's second line as drawn `width` wide: when there is no room for all of it,
    // the vehicle name is cut ("...") and when it is due stays whole.
    static QString shownSubtitle(const QModelIndex &index, const QFontMetrics &metrics, int width);
};

} // namespace peld
