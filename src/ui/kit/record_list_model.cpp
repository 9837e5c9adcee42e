#include "ui/kit/record_list_model.h"

namespace peld {

QHash<int, QByteArray> RecordListModelBase::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(SortRole, "sortKey");
    return names;
}

void RecordListModelBase::setState(State state, const QString &error)
{
    if (state == state_ && error == error_)
        return;
    state_ = state;
    error_ = error;
    Q_EMIT stateChanged();
}

int rowWithId(const QAbstractItemModel *model, const QString &id)
{
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (model->index(row, 0).data(RecordListModelBase::IdRole).toString() == id)
            return row;
    return -1;
}

} // namespace peld
