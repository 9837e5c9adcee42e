#include "ui/kit/card_list.h"

#include "ui/common/keyboard_focus.h"
#include "ui/common/spacing.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace peld {

CardList::CardList(QAbstractItemModel *model, MakeCard makeCard, QWidget *parent)
    : QScrollArea(parent), column_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("cardList"));
    tabStopOnlyWhenBare(this);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cardListContent"));
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(Spacing::padding::page, Spacing::padding::page, Spacing::padding::page, bottomRoom);
    auto *columnHolder = new QWidget;
    columnHolder->setMaximumWidth(maxCardWidth);
    columnHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_->setParent(nullptr);
    columnHolder->setLayout(column_);
    noMargins(column_);
    column_->setSpacing(Spacing::gap::items);
    column_->addStretch();
    centring->addWidget(columnHolder, 1, Qt::AlignTop);
    setWidget(content);

    cards_ = new RowWidgets(model, std::move(makeCard), column_, this);
    connect(cards_, &RowWidgets::made, this, &CardList::cardMade);
}

void CardList::setHeader(QWidget *header)
{
    column_->insertWidget(0, header);
    cards_->setLeadingItems(1);
}

void CardList::setFooter(QWidget *footer)
{
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, footer);
}

} // namespace peld
