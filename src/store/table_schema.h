#pragma once

#include "store/column_map.h"
#include "store/field_traits.h"
#include "store/ordered_json_object.h"
#include "store/sql_value.h"
#include "store/store_errors.h"
#include "store/table_info.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace peld {

// A stored value as a message shows it: long texts cut short.
inline QString storedValueText(const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value); text && text->size() > 40)
        return sqlValueText(text->left(37) + QStringLiteral("..."));
    return sqlValueText(value);
}

// "the row with id "…"", from the row's stored id.
inline QString rowText(const std::optional<SqlValue> &id)
{
    if (!id || isSqlNull(*id))
        return QStringLiteral("a row without an id");
    return QStringLiteral("the row with id %1").arg(storedValueText(*id));
}

// The operations on one column of records of type R, written once per field type.
template <typename R>
class ColumnOps {
public:
    virtual ~ColumnOps() = default;
    virtual SqlValue toSql(const R &record) const = 0;
    virtual bool isNull(const R &record) const = 0;
    // Sets the field from a stored value (nothing: the result has no such column, which
    // only a nullable column may lack); on failure gives what is wrong with the value, as
    // the end of a sentence.
    virtual std::optional<QString> fromSql(R &record, const std::optional<SqlValue> &value) const = 0;
    virtual QJsonValue toJson(const R &record) const = 0;
    // The text of toJson's value appended to `out`.
    virtual void appendJson(QByteArray &out, const R &record) const = 0;
    // Sets the field from its JSON value (undefined when the key is missing); on failure
    // gives what was expected.
    virtual std::optional<QString> fromJson(R &record, const QJsonValue &value) const = 0;
    virtual bool equal(const R &a, const R &b) const = 0;
    virtual size_t hash(const R &record, size_t seed) const = 0;
    virtual QString text(const R &record) const = 0;
};

template <typename R, typename T>
class TypedColumn final : public ColumnOps<R> {
    using Traits = FieldTraits<T>;
    using Value = typename Traits::Value;

public:
    explicit TypedColumn(T R::*member) : member_(member) {}

    T R::*member() const { return member_; }

    SqlValue toSql(const R &record) const override { return toSqlValue(record.*member_); }
    bool isNull(const R &record) const override { return Traits::isNull(record.*member_); }

    std::optional<QString> fromSql(R &record, const std::optional<SqlValue> &value) const override
    {
        // A nullable column the result lacks reads as null.
        if (!value && !Traits::nullable)
            return QStringLiteral("is missing from the result");
        if (!value || isSqlNull(*value)) {
            if constexpr (Traits::nullable) {
                record.*member_ = std::nullopt;
                return std::nullopt;
            } else {
                return QStringLiteral("is NULL, but the column is not nullable");
            }
        }
        SqlRead<Value> read = fromSqlValue<Value>(*value);
        if (!read.value)
            return QStringLiteral("is %1: %2").arg(storedValueText(*value), read.problem);
        record.*member_ = std::move(*read.value);
        return std::nullopt;
    }

    QJsonValue toJson(const R &record) const override
    {
        const T &field = record.*member_;
        if (Traits::isNull(field))
            return QJsonValue::Null;
        return ValueTraits<Value>::toJson(Traits::get(field));
    }

    void appendJson(QByteArray &out, const R &record) const override
    {
        const T &field = record.*member_;
        if (Traits::isNull(field)) {
            out += "null";
            return;
        }
        const Value &value = Traits::get(field);
        if constexpr (std::is_same_v<Value, QString>)
            appendJsonString(out, value);
        else if constexpr (std::is_same_v<Value, qint64>)
            out += QByteArray::number(value);
        else if constexpr (std::is_same_v<Value, bool>)
            out += value ? "true" : "false";
        else if constexpr (std::is_same_v<Value, QDateTime>)
            out += value.isValid() ? QByteArray::number(value.toMSecsSinceEpoch()) : QByteArray("null");
        else
            appendJsonValue(out, ValueTraits<Value>::toJson(value));
    }

    std::optional<QString> fromJson(R &record, const QJsonValue &value) const override
    {
        if (value.isNull() || value.isUndefined()) {
            if constexpr (Traits::nullable) {
                record.*member_ = std::nullopt;
                return std::nullopt;
            } else {
                return QStringLiteral("a value, but it is missing or null");
            }
        }
        std::optional<Value> parsed = ValueTraits<Value>::fromJson(value);
        if (!parsed)
            return QString::fromLatin1(ValueTraits<Value>::expected);
        record.*member_ = std::move(*parsed);
        return std::nullopt;
    }

    bool equal(const R &a, const R &b) const override { return a.*member_ == b.*member_; }
    size_t hash(const R &record, size_t seed) const override { return hashValue(record.*member_, seed); }

    QString text(const R &record) const override
    {
        const T &field = record.*member_;
        if (Traits::isNull(field))
            return QStringLiteral("null");
        return ValueTraits<Value>::text(Traits::get(field));
    }

private:
    T R::*member_;
};

// A table described once, as data: its shape (TableInfo) and, per column, the member of
// the record type R that holds it. Everything generic about records is written here.
template <typename R>
class TableSchema {
public:
    TableSchema(QString sqlName, QString recordName, QString companionName, int since)
        : info_(std::move(sqlName), std::move(recordName), std::move(companionName), since)
    {
    }

    const TableInfo &info() const { return info_; }
    int columnCount() const { return int(ops_.size()); }
    const ColumnOps<R> &ops(int column) const { return *ops_[size_t(column)]; }

    // --- the description --------------------------------------------------------------

    // Adds a column; its kind and nullability follow from the member's type, its field
    // name from its SQL name. A flag gets its CHECK constraint.
    template <typename T>
    TableSchema &column(const char *name, T R::*member)
    {
        using Traits = FieldTraits<T>;
        ColumnInfo c;
        c.name = QString::fromLatin1(name);
        c.field = snakeToCamel(c.name);
        c.kind = ValueTraits<typename Traits::Value>::kind;
        c.nullable = Traits::nullable;
        c.since = info_.since();
        if (c.kind == ColumnKind::Flag)
            c.constraint = QStringLiteral("CHECK (") + quoted(c.name) + QStringLiteral(" IN (0, 1))");
        info_.addColumn(std::move(c));
        ops_.push_back(std::make_unique<TypedColumn<R, T>>(member));
        return *this;
    }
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
    // The three stamps every table ends with.
    TableSchema &stamps()
    {
        return column("created_at", &R::createdAt).column("updated_at", &R::updatedAt).column("deleted_at", &R::deletedAt);
    }

    // --- lookups --------------------------------------------------------------------

    // The column held by `member`.
    template <typename T>
    int indexOf(T R::*member) const
    {
        for (size_t i = 0; i < ops_.size(); ++i) {
            if (auto *typed = dynamic_cast<const TypedColumn<R, T> *>(ops_[i].get()); typed && typed->member() == member)
                return int(i);
        }
        Q_ASSERT_X(false, "TableSchema::indexOf", "member without a column");
        return -1;
    }
    template <typename T>
    const ColumnInfo &columnOf(T R::*member) const
    {
        return info_.column(indexOf(member));
    }

    // --- generic operations over records -------------------------------------------

    // Every NOT NULL column and each nullable one whose field is not null.
    ColumnMap columnsOf(const R &record) const
    {
        ColumnMap map(info_);
        for (int i = 0; i < columnCount(); ++i) {
            if (!info_.column(i).nullable || !ops(i).isNull(record))
                map.add(i, ops(i).toSql(record));
        }
        return map;
    }

    // Reads a record through `valueOf(column index)`, which gives nothing for a column the
    // result lacks. A value that cannot be read as its column's kind fails with a
    // RecordFormatError naming the table, the column and the row's id.
    template <typename Getter>
    R read(Getter &&valueOf) const
    {
        R record;
        for (int i = 0; i < columnCount(); ++i) {
            const std::optional<SqlValue> value = valueOf(i);
            if (std::optional<QString> problem = ops(i).fromSql(record, value)) {
                throw RecordFormatError(QStringLiteral("The value of %1.%2 in %3 %4.")
                                            .arg(info_.sqlName(), info_.column(i).name, rowText(valueOf(0)), *problem));
            }
        }
        return record;
    }

    // One key per column, in column order.
    OrderedJsonObject toJson(const R &record) const
    {
        OrderedJsonObject object;
        for (int i = 0; i < columnCount(); ++i)
            object.insert(info_.column(i).field, ops(i).toJson(record));
        return object;
    }

    // The same object as compact JSON text appended to `out`, written straight from the
    // fields (a document of many records is written this way).
    void appendJsonText(QByteArray &out, const R &record) const
    {
        out += '{';
        for (int i = 0; i < columnCount(); ++i) {
            if (i > 0)
                out += ',';
            appendJsonString(out, info_.column(i).field);
            out += ':';
            ops(i).appendJson(out, record);
        }
        out += '}';
    }

    // Fails with a RecordFormatError naming the first key that cannot be read.
    R fromJson(const QJsonObject &object) const
    {
        R record;
        for (int i = 0; i < columnCount(); ++i) {
            const QString &key = info_.column(i).field;
            if (std::optional<QString> expected = ops(i).fromJson(record, object.value(key))) {
                throw RecordFormatError(QStringLiteral("%1: \"%2\" must be %3.").arg(info_.recordName(), key, *expected));
            }
        }
        return record;
    }

    bool equal(const R &a, const R &b) const
    {
        for (int i = 0; i < columnCount(); ++i) {
            if (!ops(i).equal(a, b))
                return false;
        }
        return true;
    }

    size_t hash(const R &record, size_t seed) const
    {
        for (int i = 0; i < columnCount(); ++i)
            seed = ops(i).hash(record, seed);
        return seed;
    }

    // "Name(field: value, ...)"; `fieldText(i)` gives each field's value text.
    template <typename FieldText>
    QString textForm(const QString &typeName, FieldText &&fieldText) const
    {
        QStringList parts;
        for (int i = 0; i < columnCount(); ++i)
            parts.append(info_.column(i).field + QStringLiteral(": ") + fieldText(i));
        return typeName + u'(' + parts.join(QStringLiteral(", ")) + u')';
    }

    QString text(const R &record) const
    {
        return textForm(info_.recordName(), [&](int i) { return ops(i).text(record); });
    }

private:
    TableInfo info_;
    std::vector<std::unique_ptr<ColumnOps<R>>> ops_;
};

} // namespace peld
