#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QObject;
class QWidget;

namespace peld {

// A list of records as the landing after a deletion sees it: the ids it shows now, in
// order, and its changes (`follow(context, check)` calls `check` after each one while
// `context` lives).
struct ShownRecords {
    std::function<QStringList()> ids;
    std::function<void(QObject *context, std::function<void()> check)> follow;
};

// The rows of a list model, known by their record id (RecordListModelBase::IdRole).
ShownRecords shownRecordsOf(QAbstractItemModel *model);

// Where the keyboard goes once the record is out of the list, and what is said there.
struct Landing {
    // What was deleted ("Service record deleted."): said first.
    QString said;
    // Takes the keyboard to the record `id` the list shows, and has its row or card told
    // to screen readers (also when the keyboard was on it already).
    std::function<void(const QString &id)> landOn;
    // With no record left: what takes the keyboard (the add button). None: nothing moves.
    QPointer<QWidget> fallback = {};
};

// Deletes a record as every list does: asks `question` over `from` and deletes the record
// `id` through `remove` (confirmAndRemove). Once `list` no longer shows it, `landing.said`
// is said, then the keyboard lands on the record that took its place, else the one
// before it, else the fallback, and what it lands on is heard after. True when deleted.
//
//     deleteAndLand(this, tr("Delete this record?"), id, shownRecordsOf(model_),
//                   {tr("Record deleted."), [this](const QString &id) { landOnRecord(rows_, id); }, add_},
//                   [repo, id] { return repo->deleteFuelRecord(id); });
QCoro::Task<bool> deleteAndLand(QWidget *from, QString question, QString id, ShownRecords list, Landing landing,
                                std::function<QFuture<void>()> remove);

} // namespace peld
