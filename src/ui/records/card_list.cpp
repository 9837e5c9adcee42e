#include "ui/records/card_list.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace peld {

CardList::CardList(QAbstractItemModel *model, MakeCard makeCard, QWidget *parent)
    : QScrollArea(parent), model_(model), makeCard_(std::move(makeCard)), column_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("cardList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cardListContent"));
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, bottomRoom);
    auto *columnHolder = new QWidget;
    columnHolder->setMaximumWidth(maxCardWidth);
    columnHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_->setParent(nullptr);
    columnHolder->setLayout(column_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    column_->addStretch();
    centring->addWidget(columnHolder, 1, Qt::AlignTop);
    setWidget(content);

    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parentIndex, int first, int last) {
                if (!parentIndex.isValid())
                    insertCards(first, last);
            });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parentIndex, int first, int last) {
                if (!parentIndex.isValid())
                    removeCards(first, last);
            });
    connect(model_, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                moveCards(first, last, destination);
            });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                remakeCards(topLeft.row(), bottomRight.row());
            });
    connect(model_, &QAbstractItemModel::modelReset, this, &CardList::rebuild);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &CardList::rebuild);
    rebuild();
}

int CardList::rowOf(const QWidget *card) const
{
    for (int i = 0; i < cards_.size(); ++i) {
        if (cards_.at(i) == card)
            return i;
    }
    return -1;
}

void CardList::setHeader(QWidget *header)
{
    header_ = header;
    column_->insertWidget(0, header);
}

void CardList::setFooter(QWidget *footer)
{
    footer_ = footer;
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, footer);
}

int CardList::firstCardIndex() const { return header_ ? 1 : 0; }

void CardList::insertCards(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        QWidget *card = makeCard_(row);
        cards_.insert(row, card);
        column_->insertWidget(firstCardIndex() + row, card);
        Q_EMIT cardMade(row, card);
    }
    chainTabOrder();
}

void CardList::removeCards(int first, int last)
{
    for (int row = last; row >= first; --row) {
        QWidget *card = cards_.takeAt(row);
        const bool hadFocus = card->isAncestorOf(focusWidget()) || card->hasFocus();
        card->hide();
        card->deleteLater();
        if (hadFocus && !cards_.isEmpty())
            cards_.at(qMin(row, int(cards_.size()) - 1))->setFocus();
    }
}

void CardList::moveCards(int first, int last, int destination)
{
    // destination is the row before which the block goes, counted before the move.
    QList<QWidget *> block = cards_.mid(first, last - first + 1);
    cards_.remove(first, block.size());
    const int to = destination > last ? destination - int(block.size()) : destination;
    for (int i = 0; i < block.size(); ++i) {
        cards_.insert(to + i, block.at(i));
        column_->removeWidget(block.at(i));
    }
    for (int i = 0; i < block.size(); ++i)
        column_->insertWidget(firstCardIndex() + to + i, block.at(i));
    chainTabOrder();
}

void CardList::remakeCards(int first, int last)
{
    for (int row = first; row <= last && row < cards_.size(); ++row) {
        QWidget *old = cards_.at(row);
        const bool hadFocus = old->hasFocus();
        QWidget *card = makeCard_(row);
        cards_[row] = card;
        column_->replaceWidget(old, card);
        old->hide();
        old->deleteLater();
        if (hadFocus)
            card->setFocus();
        Q_EMIT cardMade(row, card);
    }
    chainTabOrder();
}

void CardList::chainTabOrder()
{
    // Tab walks the cards in list order, each card's own buttons right after it.
    QList<QWidget *> chain;
    for (QWidget *card : std::as_const(cards_)) {
        chain.append(card);
        for (QWidget *part : card->findChildren<QWidget *>()) {
            if (part->focusPolicy() & Qt::TabFocus)
                chain.append(part);
        }
    }
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void CardList::rebuild()
{
    if (!cards_.isEmpty())
        removeCards(0, int(cards_.size()) - 1);
    if (const int rows = model_->rowCount(); rows > 0)
        insertCards(0, rows - 1);
}

} // namespace peld
