#pragma once

#include <QDialog>
#include <QFuture>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStringListModel;

namespace peld {

// The searchable list from which the owner picks a vehicle make. It neither reads nor
// changes any list itself: it is given the makes to offer (already sorted) and the make
// in the field, whose row starts selected. Typing filters the list; Up and Down move
// through it and Enter picks the selected row; a click picks a row; Cancel or Escape
// picks nothing.
class MakePickerDialog : public QDialog {
    Q_OBJECT

public:
    MakePickerDialog(const QString &currentMake, QStringList makes, QWidget *parent = nullptr);

    // The make picked, once the dialog has been accepted.
    const std::optional<QString> &chosen() const { return chosen_; }

    QLineEdit *searchField() const { return search_; }
    QListView *list() const { return list_; }
    // The makes shown, in order.
    QStringList shownMakes() const;
    // Whether "No matching make." shows in place of the list.
    bool showsNoMatch() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refilter();
    void choose(const QModelIndex &index);

    QString current_;
    QStringList makes_;
    std::optional<QString> chosen_;
    QLineEdit *search_;
    QStringListModel *model_;
    QListView *list_;
    QLabel *noMatch_;
    QStackedWidget *body_;
};

// Shows the picker over `parent` (opened, not executed); gives the chosen make, or
// nothing when the owner cancels or closes it.
QFuture<std::optional<QString>> showMakePicker(QWidget *parent, const QString &currentMake, const QStringList &makes);

} // namespace peld
