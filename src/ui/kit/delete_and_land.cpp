#include "ui/kit/delete_and_land.h"

#include "core/bound_task.h"
#include "ui/accessibility/announce.h"
#include "ui/kit/confirm_and_remove.h"
#include "ui/kit/record_list_model.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace peld {

namespace {

// Said, then landed: the row is told in the turn after the utterance shows, so a screen
// reader says what was deleted before the row it lands on (a focus said first would be
// cut by the utterance, or heard before what it follows from).
void land(QWidget *from, const ShownRecords &list, const Landing &landing, int place)
{
    announceText(from, landing.said);
    QTimer::singleShot(0, from, [from, list, landing, place] {
        QTimer::singleShot(0, from, [list, landing, place] {
            const QStringList now = list.ids();
            if (!now.isEmpty() && place >= 0) {
                landing.landOn(now.at(std::min(place, int(now.size()) - 1)));
                return;
            }
            if (landing.fallback && landing.fallback->isVisible())
                landing.fallback->setFocus(Qt::OtherFocusReason);
        });
    });
}

} // namespace

ShownRecords shownRecordsOf(QAbstractItemModel *model)
{
    QPointer<QAbstractItemModel> rows(model);
    return {[rows] {
                QStringList ids;
                if (!rows)
                    return ids;
                for (int row = 0; row < rows->rowCount(); ++row)
                    ids.append(rows->index(row, 0).data(RecordListModelBase::IdRole).toString());
                return ids;
            },
            [rows](QObject *context, std::function<void()> check) {
                if (!rows)
                    return;
                QObject::connect(rows, &QAbstractItemModel::rowsRemoved, context, check);
                QObject::connect(rows, &QAbstractItemModel::modelReset, context, check);
                QObject::connect(rows, &QAbstractItemModel::layoutChanged, context, check);
            }};
}

QCoro::Task<bool> deleteAndLand(QWidget *from, QString question, QString id, ShownRecords list, Landing landing,
                                std::function<QFuture<void>()> remove)
{
    const LifeGuard alive = guardedBy(from);
    // Known by its id: the rows may move while the question is open.
    const int place = int(list.ids().indexOf(id));
    const bool deleted = co_await confirmAndRemove(from, std::move(question), std::move(remove));
    if (!alive || !deleted)
        co_return false;
    if (!list.ids().contains(id)) {
        land(from, list, landing, place);
        co_return true;
    }
    // The list drops the record with a later delivery, which may change the rows in
    // several steps: it is looked at once each change is over.
    auto *watch = new QObject(from);
    list.follow(watch, [watch, from, list, landing, place, id] {
        QTimer::singleShot(0, watch, [watch, from, list, landing, place, id] {
            // Once only, whatever other change is still on its way.
            if (watch->property("landed").toBool() || list.ids().contains(id))
                return;
            watch->setProperty("landed", true);
            watch->deleteLater();
            land(from, list, landing, place);
        });
    });
    co_return true;
}

} // namespace peld
