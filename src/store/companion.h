#pragma once

#include "store/column_map.h"
#include "store/table_schema.h"

#include <QString>

namespace peld {

// A partial row of the table of R: every field is absent or present, and a present field
// of a nullable column may hold null. Writes with a companion touch only its present
// columns. Named after its table (VehiclesCompanion = Companion<Vehicle>).
template <typename R>
class Companion {
public:
    // Every field absent.
    Companion() = default;

    // The insert form: the required fields (id, every NOT NULL column without a default,
    // both stamps) taken from `required`; every other field absent until set.
    static Companion insert(const R &required)
    {
        Companion c;
        c.values_ = required;
        const TableInfo &info = schema().info();
        for (int i = 0; i < info.columns().size(); ++i) {
            if (info.column(i).requiredOnInsert())
                c.present_ |= bit(i);
        }
        return c;
    }

    // Every field of `record` present, nulls included: a write sets every column.
    static Companion whole(const R &record)
    {
        Companion c;
        c.values_ = record;
        c.present_ = bit(schema().columnCount()) - 1;
        return c;
    }

    // Makes the field of `member` present with `value`.
    template <typename T, typename V>
    Companion &set(T R::*member, V &&value)
    {
        values_.*member = std::forward<V>(value);
        present_ |= bit(schema().indexOf(member));
        return *this;
    }
    template <typename T>
    Companion &unset(T R::*member)
    {
        present_ &= ~bit(schema().indexOf(member));
        return *this;
    }
    template <typename T>
    bool isPresent(T R::*member) const
    {
        return present_ & bit(schema().indexOf(member));
    }
    // The field's value; meaningful only while it is present.
    template <typename T>
    const T &get(T R::*member) const
    {
        return values_.*member;
    }

    bool hasPresentField() const { return present_ != 0; }

    // The present fields only.
    ColumnMap toColumns() const
    {
        ColumnMap map(schema().info());
        for (int i = 0; i < schema().columnCount(); ++i) {
            if (present_ & bit(i))
                map.add(i, schema().ops(i).toSql(values_));
        }
        return map;
    }

    // "VehiclesCompanion(id: ..., make: absent, ...)", absent fields included.
    QString toString() const
    {
        return schema().textForm(schema().info().companionName(), [&](int i) {
            return (present_ & bit(i)) ? schema().ops(i).text(values_) : QStringLiteral("absent");
        });
    }

    friend bool operator==(const Companion &a, const Companion &b)
    {
        if (a.present_ != b.present_)
            return false;
        for (int i = 0; i < schema().columnCount(); ++i) {
            if ((a.present_ & bit(i)) && !schema().ops(i).equal(a.values_, b.values_))
                return false;
        }
        return true;
    }

private:
    static const TableSchema<R> &schema() { return R::schema(); }
    static quint64 bit(int i) { return quint64(1) << i; }

    R values_{};
    quint64 present_ = 0;
};

} // namespace peld
