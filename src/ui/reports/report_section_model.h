#pragma once

#include "costs/report_data.h"

#include <QAbstractTableModel>

namespace peld {

// One report section as a read-only table: its columns as headers, its rows as cells.
// With `markOverdue`, a cell beginning with "Overdue" is semi-bold in the error colour.
class ReportSectionModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    ReportSectionModel(ReportSection section, bool markOverdue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ReportSection section_;
    bool markOverdue_;
};

} // namespace peld
