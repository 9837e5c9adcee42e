/*
 * Reads and checks a write's column map. Entries sit in column order beside a one-bit-per-column
 * mask; the integrity check walks table columns and entries together, relying on that order, and
 * the message lists each failure on its own bullet line.
 */
#include "store/column_map.h"

namespace peld {

QStringList ColumnMap::names() const
{
    QStringList result;
    for (const auto &[column, value] : entries_)
        result.append(table_->column(column).name);
    return result;
}

bool ColumnMap::contains(QStringView column) const
{
    const int index = table_->indexOf(column);
    // An unknown name gives index -1 and so false, without shifting by a negative amount.
    return index >= 0 && (mask_ & (quint64(1) << index));
}

std::optional<SqlValue> ColumnMap::value(QStringView column) const
{
    const int index = table_->indexOf(column);
    for (const auto &[c, v] : entries_) {
        if (c == index)
            return v;
    }
    return std::nullopt;
}

const QString &IntegrityCheck::notNullableMessage()
{
    static const QString text = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
    return text;
}

const QString &IntegrityCheck::requiredMessage()
{
    static const QString text = QStringLiteral("This value was required, but isn't present");
    return text;
}

IntegrityCheck IntegrityCheck::of(const ColumnMap &map, bool isInserting)
{
    IntegrityCheck check;
    const QList<ColumnInfo> &columns = map.table().columns();
    int entry = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnInfo &column = columns[i];
        // The cursor `entry` advances only when column i is present, matching entries in column
        // order: with entries for columns 0 and 3, columns 1 and 2 read as absent.
        const bool present = entry < map.size() && map.columnAt(entry) == i;
        // A new row is known by its key: an empty one counts as no key at all.
        if (present && isInserting && i == 0 && !isSqlNull(map.valueAt(entry)) && sqlToText(map.valueAt(entry)).isEmpty()) {
            check.failures_.append({column.field, requiredMessage()});
            ++entry;
        } else if (present) {
            if (!column.nullable && isSqlNull(map.valueAt(entry)))
                check.failures_.append({column.field, notNullableMessage()});
            ++entry;
        } else if (isInserting && column.requiredOnInsert()) {
            check.failures_.append({column.field, requiredMessage()});
        }
    }
    return check;
}

QString IntegrityCheck::message(const QString &whatText) const
{
    QString text = QStringLiteral("Sorry, ") + whatText + QStringLiteral(" cannot be used for that because: \n");
    for (const Failure &f : failures_)
        text += QStringLiteral("• ") + f.field + QStringLiteral(": ") + f.message + u'\n';
    return text;
}

} // namespace peld
