#pragma once

#include "store/column_map.h"
#include "store/companion.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace peld {

// The members every record type has, written once over its table's description. A record
// type D derives from Record<D> and provides `static const TableSchema<D> &schema()`.
template <typename D>
struct Record {
    // One key per column, the field name, in column order; every key written, null fields
    // as null.
    OrderedJsonObject toJson() const { return D::schema().toJson(self()); }
    // The same object as compact text with its keys in column order.
    QByteArray toJsonText() const
    {
        QByteArray text;
        D::schema().appendJsonText(text, self());
        return text;
    }
    // Fails with a RecordFormatError naming the key that cannot be read.
    static D fromJson(const QJsonObject &object) { return D::schema().fromJson(object); }
    // Every NOT NULL column and each nullable column whose field is not null.
    ColumnMap toColumns() const { return D::schema().columnsOf(self()); }
    // "Vehicle(id: ..., vehicleType: ..., ...)".
    QString toString() const { return D::schema().text(self()); }
    // Every field present.
    Companion<D> toCompanion() const { return Companion<D>::whole(self()); }

    friend bool operator==(const D &a, const D &b) { return D::schema().equal(a, b); }
    friend size_t qHash(const D &record, size_t seed = 0) { return D::schema().hash(record, seed); }

private:
    const D &self() const { return static_cast<const D &>(*this); }
};

} // namespace peld
