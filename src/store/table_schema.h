#pragma once

#include "store/column_map.h"
#include "store/ordered_json_object.h"
#include "store/sql_value.h"
#include "store/table_info.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace peld {

template <typename R>
class ColumnOps;

// Where one field lies inside its record: the same for every record of the type.
struct FieldPlace {
    qsizetype offset = 0;
    qsizetype size = 0;
    qsizetype alignment = 0;
};

// A record of type R made once, to find where a member lies in every record of that type.
template <typename R>
const R &layoutProbe()
{
    static const R probe{};
    return probe;
}

template <typename R, typename T, typename C>
FieldPlace fieldPlace(T C::*member)
{
    static_assert(std::is_base_of_v<C, R>, "the member is not a field of the record");
    const R &probe = layoutProbe<R>();
    const auto *start = reinterpret_cast<const char *>(std::addressof(probe));
    const auto *field = reinterpret_cast<const char *>(std::addressof(probe.*member));
    return {qsizetype(field - start), qsizetype(sizeof(T)), qsizetype(alignof(T))};
}

// Gives the stored value of the column at a position, or nothing when the result lacks
// the column.
using ColumnValues = std::function<std::optional<SqlValue>(int column)>;

// A table described once, as data: its shape (TableInfo) and, per column, the member of
// the record type R that holds it. Everything generic about records is written over it
// once, in record_schema.h, and instantiated beside each description: this header only
// declares it.
template <typename R>
class TableSchema {
public:
    // The id column first, the columns `describe` adds, then the three stamps.
    TableSchema(QString sqlName, QString recordName, QString companionName, int since,
                const std::function<void(TableSchema &)> &describe);
    ~TableSchema();
    TableSchema(const TableSchema &) = delete;
    TableSchema &operator=(const TableSchema &) = delete;

    const TableInfo &info() const { return info_; }
    int columnCount() const { return int(places_.size()); }
    const ColumnOps<R> &ops(int column) const;
    // Where the field of each column lies in the record.
    const FieldPlace &place(int column) const { return places_[column]; }
    // One bit per column whose field the record's draft holds.
    quint64 draftColumns() const { return draftColumns_; }

    // --- the description --------------------------------------------------------------

    // Adds a column; its kind and nullability follow from the member's type, its field
    // name from its SQL name. A flag gets its CHECK constraint.
    template <typename T, typename C>
    TableSchema &column(const char *name, T C::*member);
    // The schema version whose step added the last column.
    TableSchema &since(int version)
    {
        info_.lastColumn().since = version;
        return *this;
    }
    TableSchema &defaultsTo(const char *literal)
    {
        info_.lastColumn().defaultLiteral = QString::fromLatin1(literal);
        return *this;
    }
    TableSchema &references(const char *target)
    {
        QString &constraint = info_.lastColumn().constraint;
        Q_ASSERT(constraint.isEmpty());
        constraint = QStringLiteral("REFERENCES ") + QString::fromLatin1(target);
        return *this;
    }

    // --- lookups --------------------------------------------------------------------

    // The column held by `member`.
    template <typename T, typename C>
    int indexOf(T C::*member) const
    {
        const qsizetype offset = fieldPlace<R>(member).offset;
        for (int i = 0; i < columnCount(); ++i) {
            if (places_[i].offset == offset)
                return i;
        }
        Q_ASSERT_X(false, "TableSchema::indexOf", "member without a column");
        return -1;
    }
    template <typename T, typename C>
    const ColumnInfo &columnOf(T C::*member) const
    {
        return info_.column(indexOf(member));
    }
    // The record field and JSON key of the column held by `member` ("motDue").
    template <typename T, typename C>
    const QString &fieldOf(T C::*member) const
    {
        return columnOf(member).field;
    }

    // --- generic operations over records -------------------------------------------

    // Every NOT NULL column and each nullable one whose field is not null.
    ColumnMap columnsOf(const R &record) const;
    // Reads a record through `valueOf`. A value that cannot be read as its column's kind
    // fails with a RecordFormatError naming the table, the column and the row's id.
    R read(const ColumnValues &valueOf) const;
    // One key per column, in column order.
    OrderedJsonObject toJson(const R &record) const;
    // The same object as compact JSON text appended to `out`, written straight from the
    // fields (a document of many records is written this way).
    void appendJsonText(QByteArray &out, const R &record) const;
    // Fails with a RecordFormatError naming the first key that cannot be read.
    R fromJson(const QJsonObject &object) const;
    bool equal(const R &a, const R &b) const;
    size_t hash(const R &record, size_t seed) const;
    // "Name(field: value, ...)"; `fieldText(i)` gives each field's value text.
    QString textForm(const QString &typeName, const std::function<QString(int)> &fieldText) const;
    QString text(const R &record) const;

private:
    TableInfo info_;
    std::vector<std::unique_ptr<ColumnOps<R>>> ops_;
    QList<FieldPlace> places_;
    quint64 draftColumns_ = 0;
};

// The field name ("motDue") of the column that `member` of a record's draft holds, as the
// record's table declares it: the key by which screens and automation know a field.
template <typename T, typename C>
const QString &fieldNameOf(T C::*member)
{
    return C::RecordType::schema().fieldOf(member);
}

} // namespace peld
