#pragma once

#include <QString>

#include <optional>

namespace peld {

// Tyre pressures: a number with the unit "PSI" or "Bar" (anything else counts as PSI).

// Trimmed, "," read as the decimal point; nothing when empty or not a finite number.
std::optional<double> parsePressure(const QString &text);
// Blank is acceptable; otherwise "Enter a number" or the allowed range of the unit
// (Bar 0.1 to 12, PSI 1 to 150, both ends included).
std::optional<QString> validatePressure(const std::optional<QString> &text, const std::optional<QString> &unit);
// "32 PSI", "2.5 Bar", "2.45 PSI"; "-" when there is no pressure.
QString formatPressure(std::optional<double> value, const std::optional<QString> &unit);

} // namespace peld
