#include "ui/kit/record_list_screen.h"

#include "core/bound_task.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/kit/delete_and_land.h"
#include "ui/kit/card_list.h"
#include "ui/kit/floating_add_button.h"
#include "ui/kit/list_scaffold.h"
#include "ui/common/spacing.h"
#include "ui/kit/record_card.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/navigator.h"
#include "ui/kit/saved_row_focus.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace peld {

RecordListScreen::RecordListScreen(Texts texts, QWidget *parent)
    : QWidget(parent), texts_(std::move(texts)), appBar_(new AppBar(texts_.title)), area_(new QWidget),
      addButton_(nullptr)
{
    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(area_, 1);
    auto *areaLayout = new QVBoxLayout(area_);
    noMargins(areaLayout);

    addButton_ = new FloatingAddButton(texts_.addToolTip, area_);
    connect(addButton_, &QToolButton::clicked, this, [this] { addRecord(); });
    auto *add = new QShortcut(QKeySequence::New, this);
    add->setContext(Qt::WidgetWithChildrenShortcut);
    connect(add, &QShortcut::activated, this, [this] { addRecord(); });
}

void RecordListScreen::showList(RecordListModelBase *model, std::function<RecordCard *(int row)> makeCard)
{
    model_ = model;
    cards_ = new CardList(model, [makeCard = std::move(makeCard)](int row) -> QWidget * { return makeCard(row); });
    savedCard_ = new SavedRowFocus(cards_->rows(), [this](const QString &id) { return cardOf(id); }, this);
    connect(cards_, &CardList::cardMade, this, [this](int, QWidget *made) {
        auto *card = qobject_cast<RecordCard *>(made);
        if (!card)
            return;
        // The row is looked up when the owner acts: rows move as deliveries arrive.
        QPointer<RecordCard> guard(card);
        auto rowOf = [this, guard] { return guard ? cards_->rowOf(guard) : -1; };
        connect(card, &RecordCard::activated, this, [this, rowOf] {
            if (const int row = rowOf(); row >= 0)
                openRecord(row);
        });
        connect(card, &RecordCard::editRequested, this, [this, rowOf] {
            if (const int row = rowOf(); row >= 0)
                openRecord(row);
        });
        connect(card, &RecordCard::deleteRequested, this, [this, rowOf] {
            if (const int row = rowOf(); row >= 0)
                deleteRecord(row);
        });
    });
    // Rows the model already held got their cards before the connection above.
    for (int row = 0; row < cards_->count(); ++row)
        if (QWidget *made = cards_->card(row))
            Q_EMIT cards_->cardMade(row, made);
    scaffold_ = new ListScaffold(model, cards_, texts_.emptyText);
    // The empty text is not a Tab stop of its own: the add button, where the keyboard
    // lands, says it.
    const auto sayEmpty = [this] {
        setEmptyText(scaffold_->page() == ListScaffold::Page::empty ? scaffold_->emptyLabel()->text() : QString());
    };
    connect(scaffold_, &ListScaffold::pageChanged, this, sayEmpty);
    sayEmpty();
    area_->layout()->addWidget(scaffold_);
    addButton_->raise();
}

void RecordListScreen::setEmptyText(const QString &text) { addButton_->setAccessibleDescription(text); }

RecordCard *RecordListScreen::card(int row) const
{
    return cards_ ? qobject_cast<RecordCard *>(cards_->card(row)) : nullptr;
}

} // namespace peld

namespace peld {

QCoro::Task<void> RecordListScreen::openForm(QWidget *form)
{
    if (savedCard_)
        savedCard_->forget();
    const LifeGuard alive = guardedBy(this);
    const std::optional<QString> saved = co_await Navigator::pushForResult(this, form);
    if (!alive || !saved || saved->isEmpty() || !savedCard_)
        co_return;
    savedCard_->land(*saved);
}

QCoro::Task<void> RecordListScreen::removeRecord(QString id, QString question, QString removed,
                                                 std::function<QFuture<void>()> remove)
{
    co_await deleteAndLand(this, std::move(question), std::move(id), shownRecordsOf(model_),
                           {std::move(removed),
                            [this](const QString &neighbour) {
                                if (savedCard_)
                                    savedCard_->land(neighbour);
                            },
                            addButton_},
                           std::move(remove));
}

RecordCard *RecordListScreen::cardOf(const QString &id) const
{
    const int row = rowWithId(model_, id);
    return row >= 0 ? card(row) : nullptr;
}

} // namespace peld
