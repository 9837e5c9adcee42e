#pragma once

#include "store/sql_value.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace peld {

// One row of a raw select: its values under the result's column names.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const QStringList> names, QList<SqlValue> values)
        : names_(std::move(names)), values_(std::move(values)) {}

    int size() const { return int(values_.size()); }
    const QStringList &names() const { return *names_; }
    const SqlValue &at(int index) const { return values_[index]; }
    // The value under `name` (the first column of that name), or nothing.
    std::optional<SqlValue> value(QStringView name) const
    {
        const qsizetype i = names_->indexOf(name);
        if (i < 0)
            return std::nullopt;
        return values_[i];
    }

private:
    std::shared_ptr<const QStringList> names_;
    QList<SqlValue> values_;
};

} // namespace peld
