#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// One table of a report. Every cell is final text; a missing value already holds the
// report's placeholder.
struct ReportSection {
    std::optional<QString> heading;
    QStringList columns;
    QList<QStringList> rows;      // one text per column in every row
    QString emptyText;            // shown in place of the table when there are no rows
    bool newPage = false;         // printed from the top of a new page
    std::optional<QList<int>> flex; // relative column widths, one per column; none: equal
    bool grid = false;            // may be shown as a wide ruled grid
    QList<int> unbroken;          // a grid's columns whose cells stay on one line while the width allows (a registration)

    // Whether every row has one cell per column and the widths, when given, one per column.
    bool isWellFormed() const;

    friend bool operator==(const ReportSection &, const ReportSection &) = default;
};

// A built report: what the preview shows and the PDF writer prints. Never changed once
// built.
struct ReportData {
    QString title;
    QString subtitle;   // the filter line
    QList<ReportSection> sections;
    QString generated;  // "Generated 14 Dec 2026 09:05"
    QStringList notes;  // shown after the tables
    bool landscape = false;

    friend bool operator==(const ReportData &, const ReportData &) = default;
};

} // namespace peld
