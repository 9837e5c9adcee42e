#pragma once

#include "ui/kit/row_widgets.h"
#include "ui/common/spacing.h"

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace peld {

// The rows of a list model as a scrolling column of cards, at most 700 wide and
// centred, 12 apart, with room at the bottom for a floating button. It follows the
// model's row changes: only inserted and changed rows get a new card, moved rows move
// their card, and the rest stay as they are (with their focus).
//
//     auto *cards = new CardList(model, [this](int row) { return makeCard(model->at(row)); });
class CardList final : public QScrollArea {
    Q_OBJECT

public:
    using MakeCard = std::function<QWidget *(int row)>;

    static constexpr int maxCardWidth = 700;
    static constexpr int bottomRoom = Spacing::gap::addButtonRoom;

    CardList(QAbstractItemModel *model, MakeCard makeCard, QWidget *parent = nullptr);

    int count() const { return cards_->count(); }
    // Null while a long list is still being made (see RowWidgets).
    QWidget *card(int row) const { return cards_->widget(row); }
    // The row a card shows, or -1.
    int rowOf(const QWidget *card) const { return cards_->rowOf(card); }
    // The cards as they follow the model's rows.
    RowWidgets *rows() const { return cards_; }

    // Parts above the first card and below the last (each at most once; taken over).
    void setHeader(QWidget *header);
    void setFooter(QWidget *footer);

Q_SIGNALS:
    // A card was made for `row` (once per insertion or change).
    void cardMade(int row, QWidget *card);

private:
    QVBoxLayout *column_;
    RowWidgets *cards_ = nullptr;
};

} // namespace peld
