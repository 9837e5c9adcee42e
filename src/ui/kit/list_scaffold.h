#pragma once

#include <QStackedWidget>

class QLabel;

namespace peld {

class RecordListModelBase;

// What a record list shows around its body, following the model: a progress ring until
// the first delivery, "Error: " and the query's sentence when it failed, the empty text
// when there are no rows, and the body (a CardList, a view) otherwise. Without an empty
// text the body shows for no rows too.
//
//     auto *scaffold = new ListScaffold(model, new CardList(model, makeCard), tr("No garages yet."));
class ListScaffold final : public QStackedWidget {
    Q_OBJECT

public:
    enum class Page { loading, error, empty, body };

    ListScaffold(RecordListModelBase *model, QWidget *body, const QString &emptyText, QWidget *parent = nullptr);

    Page page() const;
    QLabel *errorLabel() const { return error_; }
    QLabel *emptyLabel() const { return empty_; }
    // The empty text, for a list whose words for no rows depend on more than its rows.
    void setEmptyText(const QString &text);
    QWidget *body() const { return body_; }

Q_SIGNALS:
    void pageChanged(peld::ListScaffold::Page page);

private:
    void follow();

    RecordListModelBase *model_;
    QWidget *loading_;
    QLabel *error_;
    QLabel *empty_;
    QWidget *body_;
};

} // namespace peld
