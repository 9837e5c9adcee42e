/*
 * Orders and filters a source record list. The constructor sets up sorting by the source's
 * SortRole with letter case ignored, and filtering on display text, before the first sort.
 * lessThan compares two strings as text and any other values with QVariant::compare, and falls
 * back to the source rows when the keys match.
 */
#include "ui/kit/record_sort_proxy.h"

#include "ui/kit/record_list_model.h"

namespace peld {

RecordSortProxy::RecordSortProxy(QAbstractItemModel *source, Qt::SortOrder order, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
    setSortRole(RecordListModelBase::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setFilterRole(Qt::DisplayRole);
    setDynamicSortFilter(true);
    // Sorting starts only with this call; the dynamic re-sort keeps column 0 in this order
    // afterwards.
    sort(0, order);
}

int RecordSortProxy::sourceRow(int row) const { return mapToSource(index(row, 0)).row(); }

bool RecordSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const int byText = QString::compare(a.toString(), b.toString(), sortCaseSensitivity());
        if (byText != 0)
            return byText < 0;
    } else {
        // Equal or unordered keys, such as two invalid values, fall through to the row tie-break
        // below.
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Less || order == QPartialOrdering::Greater)
            return order == QPartialOrdering::Less;
    }
    // Equal keys keep the delivered order, whichever way the list is sorted.
    const bool sourceFirst = left.row() < right.row();
    return sortOrder() == Qt::AscendingOrder ? sourceFirst : !sourceFirst;
}

} // namespace peld
