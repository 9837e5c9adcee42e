#include "ui/reports/report_section_model.h"

#include "ui/common/record_text.h"
#include "ui/common/theme.h"

#include <QFont>

#include <algorithm>

namespace peld {

namespace {

const QString &emptyText()
{
    static const QString empty;
    return empty;
}

// Whether `longer` less its cell `skip` is `shorter`.
bool sameWithout(const QStringList &longer, const QStringList &shorter, qsizetype skip)
{
    if (longer.size() != shorter.size() + 1)
        return false;
    for (qsizetype i = 0, j = 0; i < longer.size(); ++i) {
        if (i == skip)
            continue;
        if (longer.at(i) != shorter.at(j++))
            return false;
    }
    return true;
}

} // namespace

ReportSectionModel::ReportSectionModel(ReportSection section, bool markOverdue, QObject *parent)
    : QAbstractTableModel(parent), section_(std::move(section)), markOverdue_(markOverdue)
{
}

void ReportSectionModel::setSection(ReportSection section, bool markOverdue)
{
    if (markOverdue != markOverdue_) {
        beginResetModel();
        section_ = std::move(section);
        markOverdue_ = markOverdue;
        endResetModel();
        return;
    }
    if (section == section_)
        return;
    if (changeOneColumn(section) || changeRows(section))
        return;
    beginResetModel();
    section_ = std::move(section);
    endResetModel();
}

bool ReportSectionModel::changeOneColumn(ReportSection &section)
{
    const qsizetype before = section_.columns.size();
    const qsizetype after = section.columns.size();
    if (std::abs(before - after) != 1 || section.rows.size() != section_.rows.size())
        return false;
    const bool adding = after > before;
    const ReportSection &longer = adding ? section : section_;
    const ReportSection &shorter = adding ? section_ : section;
    // The first heading that differs is the column that comes or goes.
    qsizetype at = 0;
    while (at < shorter.columns.size() && shorter.columns.at(at) == longer.columns.at(at))
        ++at;
    if (!sameWithout(longer.columns, shorter.columns, at))
        return false;
    for (qsizetype r = 0; r < longer.rows.size(); ++r)
        if (!sameWithout(longer.rows.at(r), shorter.rows.at(r), at))
            return false;
    const int column = int(at);
    if (adding) {
        beginInsertColumns({}, column, column);
        section_ = std::move(section);
        endInsertColumns();
    } else {
        beginRemoveColumns({}, column, column);
        section_ = std::move(section);
        endRemoveColumns();
    }
    return true;
}

bool ReportSectionModel::changeRows(ReportSection &section)
{
    if (section.columns != section_.columns)
        return false;
    const QList<QStringList> &old = section_.rows;
    const QList<QStringList> &now = section.rows;
    // The rows alike at the start and at the end; what lies between has changed.
    const qsizetype common = std::min(old.size(), now.size());
    qsizetype head = 0;
    while (head < common && old.at(head) == now.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && old.at(old.size() - 1 - tail) == now.at(now.size() - 1 - tail))
        ++tail;
    const int first = int(head);
    const int changedBefore = int(old.size() - head - tail);
    const int changedAfter = int(now.size() - head - tail);
    const int inPlace = std::min(changedBefore, changedAfter);
    if (changedBefore > changedAfter) {
        beginRemoveRows({}, first + inPlace, first + changedBefore - 1);
        section_ = std::move(section);
        endRemoveRows();
    } else if (changedAfter > changedBefore) {
        beginInsertRows({}, first + inPlace, first + changedAfter - 1);
        section_ = std::move(section);
        endInsertRows();
    } else {
        section_ = std::move(section);
    }
    if (inPlace > 0)
        Q_EMIT dataChanged(index(first, 0), index(first + inPlace - 1, columnCount() - 1));
    return true;
}

int ReportSectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(section_.rows.size());
}

int ReportSectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(section_.columns.size());
}

const QString &ReportSectionModel::text(int row, int column) const
{
    if (row < 0 || row >= section_.rows.size())
        return emptyText();
    const QStringList &cells = section_.rows.at(row);
    return column >= 0 && column < cells.size() ? cells.at(column) : emptyText();
}

bool ReportSectionModel::isOverdue(int row, int column) const
{
    return markOverdue_ && text(row, column).startsWith(QStringLiteral("Overdue"));
}

QVariant ReportSectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= section_.rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        return plainToolTip(text(index.row(), index.column()));
    case Qt::ForegroundRole:
        return isOverdue(index.row(), index.column()) ? QVariant(Theme::current().error) : QVariant();
    case Qt::FontRole:
        if (isOverdue(index.row(), index.column())) {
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
