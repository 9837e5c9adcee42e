#pragma once

#include "reports/report_data.h"

namespace peld::test {

// A service history report of one vehicle with `rows` visits: enough rows break it across
// pages.
inline ReportData historyReport(int rows)
{
    ReportSection s;
    s.heading = QStringLiteral("Audi A3  -  AB12 CDE");
    s.columns = {QStringLiteral("Date"), QStringLiteral("Garage"), QStringLiteral("Work done / notes")};
    s.flex = QList<int>{2, 3, 6};
    for (int i = 0; i < rows; ++i)
        s.rows.append({QStringLiteral("%1 Mar 2025").arg(i % 28 + 1), QStringLiteral("Garage %1").arg(i % 4),
                       QStringLiteral("Oil and filter changed, brake pads checked, visit %1").arg(i)});
    ReportData d;
    d.title = QStringLiteral("Service history by vehicle");
    d.subtitle = QStringLiteral("Vehicle type: All types");
    d.generated = QStringLiteral("Generated 14 Mar 2026 12:00");
    d.sections = {s};
    return d;
}

} // namespace peld::test
