#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// One breakdown cover membership of the owner.
// A row of "breakdown_covers"; the table's description is in breakdown_cover.cpp.
struct BreakdownCover : Record<BreakdownCover> {
    QString id;
    QString provider;
    QString membershipNumber;
    QString serviceTypes;
    QDateTime renewalDate;
    QString emergencyPhone;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    static const TableSchema<BreakdownCover> &schema();
};

using BreakdownCoversCompanion = Companion<BreakdownCover>;

} // namespace peld
