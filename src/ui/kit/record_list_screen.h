#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QWidget>

#include <functional>

namespace peld {

class AppBar;
class CardList;
class FloatingAddButton;
class ListScaffold;
class RecordCard;
class RecordListModelBase;
class SavedRowFocus;

// The frame of a screen that lists one kind of record as cards: the title bar, the list
// scaffold (loading, error, empty, cards) and the floating add button. Ctrl+N adds;
// on a focused card Enter opens and Delete deletes. A screen supplies the model, the
// card of a row and the three actions:
//
//     GarageScreen::GarageScreen(...) : RecordListScreen({tr("Garages"), tr("Add garage"), tr("No garages...")})
//     {
//         model_ = new RecordListModel<Garage>(repository->watchGarages(this), ..., this);
//         showList(model_, [this](int row) { return makeCard(model_->at(row)); });
//     }
//     void addRecord() override;             // the add button, Ctrl+N
//     void openRecord(int row) override;     // a click on a card, Enter, "Edit"
//     void deleteRecord(int row) override;   // "Delete", the Delete key
class RecordListScreen : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString addToolTip;
        QString emptyText;
    };

    explicit RecordListScreen(Texts texts, QWidget *parent = nullptr);

    AppBar *appBar() const { return appBar_; }
    ListScaffold *scaffold() const { return scaffold_; }
    CardList *cards() const { return cards_; }
    FloatingAddButton *addButton() const { return addButton_; }
    RecordCard *card(int row) const;

    virtual void addRecord() = 0;
    virtual void openRecord(int row) = 0;
    virtual void deleteRecord(int row) = 0;

protected:
    // Shows the model's rows with one RecordCard each, made by `makeCard`.
    void showList(RecordListModelBase *model, std::function<RecordCard *(int row)> makeCard);

    // Opens `form`, a screen that adds or changes one of these records; once it saved, the
    // keyboard goes to the saved record's card as soon as the list shows it.
    QCoro::Task<void> openForm(QWidget *form);
    // What the add button says besides its name while the list has nothing to show.
    void setEmptyText(const QString &text);

    // Asks `question` and, on "Delete", runs `remove` (deleteAndLand); once the record
    // `id` is deleted, `removed` is said, then the keyboard goes to the card after it (else
    // the one before it, else the add button).
    QCoro::Task<void> removeRecord(QString id, QString question, QString removed, std::function<QFuture<void>()> remove);

private:
    RecordCard *cardOf(const QString &id) const;

    RecordListModelBase *model_ = nullptr;
    // A record just saved takes the keyboard once the list shows its card.
    SavedRowFocus *savedCard_ = nullptr;
    Texts texts_;
    AppBar *appBar_;
    QWidget *area_;
    ListScaffold *scaffold_ = nullptr;
    CardList *cards_ = nullptr;
    FloatingAddButton *addButton_;
};

} // namespace peld
