#pragma once

#include "store/companion.h"

#include <QList>

#include <functional>
#include <vector>

namespace peld {

// How the fields of a draft D fill the columns of its record R, described once as pairs of
// members (as the table descriptions are): each pair copies one draft field into the
// record field of the same type.
template <typename D, typename R>
class DraftFields {
public:
    using Record = R;

    template <typename T>
    DraftFields &field(T D::*from, T R::*to)
    {
        fills_.push_back([from, to](Companion<R> &columns, const D &draft) { columns.set(to, draft.*from); });
        columns_.append(R::schema().indexOf(to));
        return *this;
    }

    // Every field of `draft` as a present field of the companion.
    Companion<R> columnsOf(const D &draft) const
    {
        Companion<R> columns;
        for (const auto &fill : fills_)
            fill(columns, draft);
        return columns;
    }

    // The positions of the record's columns that the draft fills, in the order described.
    const QList<int> &columns() const { return columns_; }

private:
    std::vector<std::function<void(Companion<R> &, const D &)>> fills_;
    QList<int> columns_;
};

} // namespace peld
