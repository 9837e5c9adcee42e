#include "ui/reports/report_section_model.h"

#include "ui/common/record_text.h"
#include "ui/common/theme.h"

#include <QFont>

namespace peld {

ReportSectionModel::ReportSectionModel(ReportSection section, bool markOverdue, QObject *parent)
    : QAbstractTableModel(parent), section_(std::move(section)), markOverdue_(markOverdue)
{
}

int ReportSectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(section_.rows.size());
}

int ReportSectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(section_.columns.size());
}

QVariant ReportSectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= section_.rows.size())
        return {};
    const QString text = section_.rows.at(index.row()).value(index.column());
    const bool overdue = markOverdue_ && text.startsWith(QStringLiteral("Overdue"));
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        return plainToolTip(text);
    case Qt::ForegroundRole:
        return overdue ? QVariant(Theme::current().error) : QVariant();
    case Qt::FontRole:
        if (overdue) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignTop);
    default:
        return {};
    }
}

QVariant ReportSectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section_.columns.value(section);
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportSectionModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace peld
