#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

namespace peld {

struct BreakdownCover;

// The editable fields of a breakdown cover (see record_drafts.h).
struct BreakdownDraft {
    using RecordType = BreakdownCover;

    QString provider;
    QString membershipNumber;
    // The chosen kinds of service joined with ", ".
    QString serviceTypes;
    QDateTime renewalDate;
    QString emergencyPhone;
};

// One breakdown cover membership of the owner.
// A row of "breakdown_covers"; the table's description is in breakdown_cover.cpp.
struct BreakdownCover : Record<BreakdownCover>, BreakdownDraft {
    static const TableSchema<BreakdownCover> &schema();
};

using BreakdownCoversCompanion = Companion<BreakdownCover>;

} // namespace peld
