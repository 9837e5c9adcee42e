#pragma once

#include "frame/preferences/distance_setting.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace peld {

struct FuelRecord;
struct InsurancePolicyRecord;
struct ServiceRecord;
struct Vehicle;

// The four spreadsheet files. Each is one header line and one line per record given,
// every line ended by CR LF, cells separated by commas. Dates are year-month-day (the
// UTC calendar day), money plain pounds and pence in `currencyCode` (named by the
// headers), distances whole numbers in `unit`. Free texts that a spreadsheet could run as
// a formula get an apostrophe in front. The lists are used whole: vehicles no longer
// owned and records of deleted vehicles are written too. Lines are sorted stably by
// lower-cased texts compared character code by character code.

// 24 columns, by make and model.
QString vehiclesCsv(std::span<const Vehicle> vehicles, const QString &currencyCode, DistanceUnit unit);
// 9 columns, by vehicle name, then date (earliest first); records of a vehicle not
// given have empty vehicle cells and come first.
QString fuelCsv(std::span<const Vehicle> vehicles, std::span<const FuelRecord> records, const QString &currencyCode,
                DistanceUnit unit);
// 7 columns, sorted like the fuel file.
QString servicesCsv(std::span<const Vehicle> vehicles, std::span<const ServiceRecord> records,
                    const QString &currencyCode, DistanceUnit unit);
// 12 columns, by vehicle name, then start date.
QString insuranceCsv(std::span<const Vehicle> vehicles, std::span<const InsurancePolicyRecord> policies,
                     const QString &currencyCode);

// The header and the rows, each cell through csvCell, joined by commas, each line ended
// by CR LF.
QString toCsv(const QStringList &header, const std::vector<QStringList> &rows);
// The cell in double quotes (inner quotes doubled) when it holds a comma, a double
// quote, a line feed or a carriage return; otherwise unchanged.
QString csvCell(const QString &cell);
// "2026-03-01" for the UTC calendar day of the value; empty when absent.
QString isoDate(const std::optional<QDateTime> &date);

// A free text as a cell: an apostrophe in front when it begins with "=", "+", "-", "@",
// a tab or a carriage return; empty when absent.
QString guardedCell(const std::optional<QString> &text);
// The shortest decimal form that reads back as the same number, with ".0" on whole
// numbers: 45 gives "45.0", 12.345 stays "12.345". Empty when not finite.
QString quantityCell(double quantity);
// Whole pence as pounds: -5 gives "-0.05", 123456 "1234.56"; empty when absent.
QString moneyCell(std::optional<qint64> pence);

} // namespace peld
