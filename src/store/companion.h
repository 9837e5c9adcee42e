#pragma once

#include "store/column_map.h"
#include "store/table_schema.h"

#include <QString>

#include <type_traits>
#include <utility>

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

    // Every field of the record's draft present, as `draft` holds it; the id and the stamps
    // (and any other field of the record alone) absent.
    template <typename Draft>
    static Companion ofDraft(const Draft &draft)
    {
        static_assert(std::is_base_of_v<Draft, R> && !std::is_same_v<Draft, R>, "not the record's draft");
        Companion c;
        static_cast<Draft &>(c.values_) = draft;
        c.present_ = schema().draftColumns();
        return c;
    }

    // Makes the field of `member` present with `value`.
    template <typename T, typename C, typename V>
    Companion &set(T C::*member, V &&value)
    {
        values_.*member = std::forward<V>(value);
        present_ |= bit(schema().indexOf(member));
        return *this;
    }
    template <typename T, typename C>
    Companion &unset(T C::*member)
    {
        present_ &= ~bit(schema().indexOf(member));
        return *this;
    }
    template <typename T, typename C>
    bool isPresent(T C::*member) const
    {
        return present_ & bit(schema().indexOf(member));
    }
    // The field's value; meaningful only while it is present.
    template <typename T, typename C>
    const T &get(T C::*member) const
    {
        return values_.*member;
    }

    bool hasPresentField() const { return present_ != 0; }

    // The present fields only.
    ColumnMap toColumns() const;

    // "VehiclesCompanion(id: ..., make: absent, ...)", absent fields included.
    QString toString() const;

    // The same fields present, with equal values.
    bool samePresentFields(const Companion &other) const;
    friend bool operator==(const Companion &a, const Companion &b) { return a.samePresentFields(b); }

private:
    static const TableSchema<R> &schema() { return R::schema(); }
    static quint64 bit(int i) { return quint64(1) << i; }

    R values_{};
    quint64 present_ = 0;
};

} // namespace peld
