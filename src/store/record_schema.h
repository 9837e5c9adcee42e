/*
 * Implements, once over each table's list of columns, the generic record operations: reading a
 * row, writing columns, JSON in both directions, equality, hashing and text. A TableSchema keeps
 * three lists in the same column order: the ColumnInfo entries in info_, one TypedColumn in ops_
 * and one entry in places_. Column i therefore means the same column in all three. Each generic
 * operation loops over the columns by index and hands the per-field work to ops(i). Record<D> and
 * Companion<R> only forward to the record's schema.
 */
#pragma once

// Everything generic about records, written once over the table descriptions. Included
// only beside a description (the record's own .cpp file), which instantiates it for its
// record with
//
//     template class TableSchema<Vehicle>;
//     template struct Record<Vehicle>;
//     template class Companion<Vehicle>;
//
// so that no other file compiles these templates.

#include "store/column_map.h"
#include "store/companion.h"
#include "store/field_traits.h"
#include "store/ordered_json_object.h"
#include "store/record.h"
#include "store/sql_value.h"
#include "store/store_errors.h"
#include "store/table_info.h"
#include "store/table_schema.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace peld {

// A stored value as a message shows it: long texts cut short.
inline QString storedValueText(const SqlValue &value)
{
    // A text of 41 or more characters keeps its first 37 and gains "...", so the shown text is
    // exactly 40 characters; a text of 40 characters is shown whole.
    if (const auto *text = std::get_if<QString>(&value); text && text->size() > 40)
        return sqlValueText(text->left(37) + QStringLiteral("..."));
    return sqlValueText(value);
}

// "the row with id "…"", from the row's stored id.
inline QString rowText(const std::optional<SqlValue> &id)
{
    // A result that lacks the id column and a stored NULL id both read as having no id.
    if (!id || isSqlNull(*id))
        return QStringLiteral("a row without an id");
    return QStringLiteral("the row with id %1").arg(storedValueText(*id));
}

// The operations on one column of records of type R, written once per field type.
template <typename R>
class ColumnOps {
public:
    // TableSchema owns each ColumnOps through a unique_ptr to the base, so the destructor must be
    // virtual for the TypedColumn to be destroyed.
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

// The one implementation of ColumnOps; T is the member's declared type and FieldTraits gives its
// Value type, whether T may be null, and how to test and unwrap it.
template <typename R, typename T>
class TypedColumn final : public ColumnOps<R> {
    using Traits = FieldTraits<T>;
    using Value = typename Traits::Value;

public:
    explicit TypedColumn(T R::*member) : member_(member) {}

    SqlValue toSql(const R &record) const override { return toSqlValue(record.*member_); }
    bool isNull(const R &record) const override { return Traits::isNull(record.*member_); }

    // Checks run in this order: a missing non-nullable column fails, then missing or NULL goes to
    // the nullable branch, then the stored value is converted.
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
        // A failed conversion reports the shortened stored value and the reader's problem, for
        // example "is 'abc': …", which read() puts at the end of its message.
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

    // Writes the same value that toJson gives, straight into the text, so that no QJsonValue is
    // built for the common types.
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
        // QJsonObject::value gives undefined for a missing key, so a missing key and an explicit
        // null are treated alike.
        if (value.isNull() || value.isUndefined()) {
            if constexpr (Traits::nullable) {
                record.*member_ = std::nullopt;
                return std::nullopt;
            } else {
                return QStringLiteral("a value, but it is missing or null");
            }
        }
        std::optional<Value> parsed = ValueTraits<Value>::fromJson(value);
        // The returned text completes TableSchema::fromJson's sentence "… must be %3.".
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

// --- the table description ------------------------------------------------------------

template <typename R>
TableSchema<R>::TableSchema(QString sqlName, QString recordName, QString companionName, int since,
                            const std::function<void(TableSchema &)> &describe)
    : info_(std::move(sqlName), std::move(recordName), std::move(companionName), since)
{
    // Adding id before describe() makes it column 0, which read() relies on when it names a row
    // through valueOf(0).
    column("id", &R::id);
    describe(*this);
    // The three stamps are added after describe(), so they are always the last three columns.
    column("created_at", &R::createdAt).column("updated_at", &R::updatedAt).column("deleted_at", &R::deletedAt);
}

template <typename R>
TableSchema<R>::~TableSchema() = default;

template <typename R>
const ColumnOps<R> &TableSchema<R>::ops(int column) const
{
    // The index is a column number in schema order, from 0 to columnCount() - 1.
    return *ops_[size_t(column)];
}

template <typename R>
template <typename T, typename C>
TableSchema<R> &TableSchema<R>::column(const char *name, T C::*member)
{
    static_assert(std::is_base_of_v<C, R>, "the member is not a field of the record");
    using Traits = FieldTraits<T>;
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    // The JSON key and the text label come from the SQL name through snakeToCamel rather than from
    // the member.
    c.field = snakeToCamel(c.name);
    c.kind = ValueTraits<typename Traits::Value>::kind;
    c.nullable = Traits::nullable;
    c.since = info_.since();
    // A flag column is limited by a CHECK constraint to 0 and 1.
    if (c.kind == ColumnKind::Flag)
        c.constraint = QStringLiteral("CHECK (") + quoted(c.name) + QStringLiteral(" IN (0, 1))");
    // A field of neither the record itself nor its id and stamps is one of its draft's.
    if constexpr (!std::is_same_v<C, R> && !std::is_same_v<C, Record<R>>)
        draftColumns_ |= quint64(1) << places_.size();
    info_.addColumn(std::move(c));
    // ops_ and places_ are appended in the same step as info_, which keeps their indices aligned.
    ops_.push_back(std::make_unique<TypedColumn<R, T>>(member));
    places_.append(fieldPlace<R>(member));
    return *this;
}

// --- generic operations over records -----------------------------------------------

template <typename R>
ColumnMap TableSchema<R>::columnsOf(const R &record) const
{
    ColumnMap map(info_);
    for (int i = 0; i < columnCount(); ++i) {
        // Non-nullable columns are always written; a nullable column whose field is null is left
        // out of the map rather than written as NULL.
        if (!info_.column(i).nullable || !ops(i).isNull(record))
            map.add(i, ops(i).toSql(record));
    }
    return map;
}

template <typename R>
R TableSchema<R>::read(const ColumnValues &valueOf) const
{
    R record;
    for (int i = 0; i < columnCount(); ++i) {
        // valueOf gives nothing for a column the result lacks; fromSql decides whether that is
        // allowed.
        const std::optional<SqlValue> value = valueOf(i);
        if (std::optional<QString> problem = ops(i).fromSql(record, value)) {
            // The first failing column throws, so later columns are never read. valueOf(0) is
            // called again so that the message can name the row by its id.
            throw RecordFormatError(QStringLiteral("The value of %1.%2 in %3 %4.")
                                        .arg(info_.sqlName(), info_.column(i).name, rowText(valueOf(0)), *problem));
        }
    }
    return record;
}

template <typename R>
OrderedJsonObject TableSchema<R>::toJson(const R &record) const
{
    OrderedJsonObject object;
    // Column fields are distinct, so each insert adds a new key at the end and the object keeps
    // column order.
    for (int i = 0; i < columnCount(); ++i)
        object.insert(info_.column(i).field, ops(i).toJson(record));
    return object;
}

template <typename R>
void TableSchema<R>::appendJsonText(QByteArray &out, const R &record) const
{
    // Builds the text by hand because a QJsonObject would sort the keys; the result has the keys
    // of toJson() in the same order.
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

template <typename R>
R TableSchema<R>::fromJson(const QJsonObject &object) const
{
    R record;
    for (int i = 0; i < columnCount(); ++i) {
        const QString &key = info_.column(i).field;
        // Keys that no column names are ignored, and the first field that fails stops the read
        // with the record name and key in the message.
        if (std::optional<QString> expected = ops(i).fromJson(record, object.value(key)))
            throw RecordFormatError(QStringLiteral("%1: \"%2\" must be %3.").arg(info_.recordName(), key, *expected));
    }
    return record;
}

template <typename R>
bool TableSchema<R>::equal(const R &a, const R &b) const
{
    for (int i = 0; i < columnCount(); ++i) {
        // Stops at the first column that differs.
        if (!ops(i).equal(a, b))
            return false;
    }
    return true;
}

template <typename R>
size_t TableSchema<R>::hash(const R &record, size_t seed) const
{
    for (int i = 0; i < columnCount(); ++i)
        seed = ops(i).hash(record, seed);
    return seed;
}

template <typename R>
QString TableSchema<R>::textForm(const QString &typeName, const std::function<QString(int)> &fieldText) const
{
    QStringList parts;
    for (int i = 0; i < columnCount(); ++i)
        parts.append(info_.column(i).field + QStringLiteral(": ") + fieldText(i));
    // Gives, for example, "Name(id: …, createdAt: …)". The record and its companion share this, so
    // they differ only in the type name and the per-field text.
    return typeName + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

template <typename R>
QString TableSchema<R>::text(const R &record) const
{
    return textForm(info_.recordName(), [&](int i) { return ops(i).text(record); });
}

// --- the members of every record --------------------------------------------------

template <typename D>
OrderedJsonObject Record<D>::toJson() const
{
    // The static_cast holds because a record type D derives from Record<D>.
    return D::schema().toJson(static_cast<const D &>(*this));
}

template <typename D>
QByteArray Record<D>::toJsonText() const
{
    QByteArray text;
    D::schema().appendJsonText(text, static_cast<const D &>(*this));
    return text;
}

template <typename D>
D Record<D>::fromJson(const QJsonObject &object)
{
    return D::schema().fromJson(object);
}

template <typename D>
ColumnMap Record<D>::toColumns() const
{
    return D::schema().columnsOf(static_cast<const D &>(*this));
}

template <typename D>
QString Record<D>::toString() const
{
    return D::schema().text(static_cast<const D &>(*this));
}

template <typename D>
Companion<D> Record<D>::toCompanion() const
{
    return Companion<D>::whole(static_cast<const D &>(*this));
}

template <typename D>
bool Record<D>::sameFields(const D &other) const
{
    return D::schema().equal(static_cast<const D &>(*this), other);
}

template <typename D>
size_t Record<D>::fieldsHash(size_t seed) const
{
    return D::schema().hash(static_cast<const D &>(*this), seed);
}

// --- companions ---------------------------------------------------------------------

template <typename R>
ColumnMap Companion<R>::toColumns() const
{
    ColumnMap map(schema().info());
    for (int i = 0; i < schema().columnCount(); ++i) {
        // Only the columns whose bit is set in present_ are written; values_ is a whole R, so
        // ops(i) reads its field just as it would from a record.
        if (present_ & bit(i))
            map.add(i, schema().ops(i).toSql(values_));
    }
    return map;
}

template <typename R>
QString Companion<R>::toString() const
{
    return schema().textForm(schema().info().companionName(), [&](int i) {
        // An absent column is shown as "absent", which sets it apart from a present null.
        return (present_ & bit(i)) ? schema().ops(i).text(values_) : QStringLiteral("absent");
    });
}

template <typename R>
bool Companion<R>::samePresentFields(const Companion &other) const
{
    // Two companions with different sets of present columns are never equal, whatever their
    // values.
    if (present_ != other.present_)
        return false;
    for (int i = 0; i < schema().columnCount(); ++i) {
        // The value of an absent column is never compared, so leftover values in values_ do not
        // affect the result.
        if ((present_ & bit(i)) && !schema().ops(i).equal(values_, other.values_))
            return false;
    }
    return true;
}

} // namespace peld
