#pragma once

#include "reports/report_data.h"

#include <QAbstractTableModel>

namespace peld {

// One report section as a read-only table: its columns as headers, its rows as cells.
// With `markOverdue`, a cell beginning with "Overdue" is semi-bold in the error colour.
//
// A new section replaces the old one with the least change a view has to follow: nothing
// when it is the same; one column inserted or removed when that is all that differs (a
// cost column switched on or off); rows inserted or removed in one place, or changed in
// place, when the columns are the same; a reset only otherwise.
class ReportSectionModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ReportSectionModel(ReportSection section = {}, bool markOverdue = false, QObject *parent = nullptr);

    const ReportSection &section() const { return section_; }
    bool marksOverdue() const { return markOverdue_; }

    void setSection(ReportSection section, bool markOverdue);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The cell's text, without a copy ("" outside the table).
    const QString &text(int row, int column) const;
    // Whether the cell is drawn in the overdue colour.
    bool isOverdue(int row, int column) const;

private:
    bool changeOneColumn(ReportSection &section);
    bool changeRows(ReportSection &section);

    ReportSection section_;
    bool markOverdue_;
};

} // namespace peld
