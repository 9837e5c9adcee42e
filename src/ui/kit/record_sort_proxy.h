#pragma once

#include <QSortFilterProxyModel>

namespace peld {

// A record list in the order the screen chooses: by the source's SortRole (text compared
// ignoring letter case, numbers and dates by value), ties kept in the delivered order,
// re-sorted as deliveries arrive. setFilterFixedString narrows it to the rows whose
// display text holds the words typed (letter case ignored).
//
//     auto *byNewest = new RecordSortProxy(model, Qt::DescendingOrder, this);
class RecordSortProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit RecordSortProxy(QAbstractItemModel *source, Qt::SortOrder order = Qt::AscendingOrder,
                             QObject *parent = nullptr);

    // The source row shown at `row`.
    int sourceRow(int row) const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace peld
