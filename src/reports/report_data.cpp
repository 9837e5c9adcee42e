/*
 * Checks that a section's optional widths and every row each hold exactly one entry per column.
 */
#include "reports/report_data.h"

#include <algorithm>

namespace peld {

bool ReportSection::isWellFormed() const
{
    const auto columnCount = columns.size();
    if (flex && flex->size() != columnCount)
        return false;
    return std::ranges::all_of(rows, [&](const QStringList &row) { return row.size() == columnCount; });
}

} // namespace peld
