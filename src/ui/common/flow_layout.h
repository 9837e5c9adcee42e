#pragma once

#include "ui/common/spacing.h"

#include <QLayout>
#include <QList>

namespace peld {

// Lays its items out left to right and starts a new row when the width runs out: chips,
// thumbnails, tags. Its height follows its width.
//
//     auto *chips = new FlowLayout(Spacing::gap::normal);
//     chips->addWidget(new QPushButton(tr("High Street")));
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(int spacing = Spacing::gap::normal, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // Between one row and the next; the spacing between items when not set.
    void setLineSpacing(int spacing);

    void addItem(QLayoutItem *item) override;
    // Puts `widget` at `index` (at the end when out of range).
    void insertWidget(int index, QWidget *widget);
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;
    // Removes and deletes every item and its widget.
    void clear();

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> items_;
    int lineSpacing_ = -1;
};

} // namespace peld
