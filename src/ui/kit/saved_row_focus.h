#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace peld {

class RowWidgets;

// Moves the keyboard to a record just saved once its list shows it, in a list of one widget
// per row (`RowWidgets`): the record's widget may come with a later delivery, so each widget
// the list makes has it looked for again in the next turn, until it is found or forgotten.
// (A list view inside a page does the same with `PageListView::focusNewRowOnceShown`.)
class SavedRowFocus final : public QObject {
    Q_OBJECT

public:
    // `target(id)`: what takes the keyboard for the record `id`, or null while the list does
    // not show it.
    SavedRowFocus(RowWidgets *rows, std::function<QWidget *(const QString &id)> target, QObject *parent);

    // The record `id` was saved: the keyboard goes to it now, or once the list shows it.
    void land(const QString &id);
    // The record saved last no longer takes the keyboard when it shows.
    void forget() { savedId_.reset(); }

private:
    void lookForIt();

    std::function<QWidget *(const QString &id)> target_;
    std::optional<QString> savedId_;
};

} // namespace peld
