#pragma once

#include "store/column_map.h"
#include "store/ordered_json_object.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace peld {

template <typename R>
class TableSchema;
template <typename R>
class Companion;

// What every record type has: its id and its three stamps (the first column and the last
// three of every table) and the operations written once over its table's description. A
// record type D derives from Record<D> (and from its draft, when it has one) and provides
// `static const TableSchema<D> &schema()`.
//
// The operations are defined in record_schema.h and instantiated once, beside each table's
// description, so a file that only uses records compiles none of them.
template <typename D>
struct Record {
    QString id;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // One key per column, the field name, in column order; every key written, null fields
    // as null.
    OrderedJsonObject toJson() const;
    // The same object as compact text with its keys in column order.
    QByteArray toJsonText() const;
    // Fails with a RecordFormatError naming the key that cannot be read.
    static D fromJson(const QJsonObject &object);
    // Every NOT NULL column and each nullable column whose field is not null.
    ColumnMap toColumns() const;
    // "Vehicle(id: ..., vehicleType: ..., ...)".
    QString toString() const;
    // Every field present.
    Companion<D> toCompanion() const;

    // Every field equal.
    bool sameFields(const D &other) const;
    size_t fieldsHash(size_t seed) const;

    friend bool operator==(const D &a, const D &b) { return a.sameFields(b); }
    friend size_t qHash(const D &record, size_t seed = 0) { return record.fieldsHash(seed); }
};

// The record type that holds the fields declared in class C: the record itself, the record
// whose id and stamps Record<D> holds, or the record a draft fills (which the draft names as
// its RecordType).
template <typename C>
struct RecordOfClass {
    using type = C;
};
template <typename C>
    requires requires { typename C::RecordType; }
struct RecordOfClass<C> {
    using type = typename C::RecordType;
};
template <typename D>
struct RecordOfClass<Record<D>> {
    using type = D;
};
template <typename C>
using RecordOf = typename RecordOfClass<C>::type;

} // namespace peld
