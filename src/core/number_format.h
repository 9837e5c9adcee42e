#pragma once

#include <QString>
#include <QtGlobal>

namespace peld {

// Numbers in the British English style: a point before decimals, a comma between groups
// of three digits.

// A whole number with grouped thousands: "12,345", "-1,000".
QString formatGrouped(qint64 value);
QString formatGrouped(quint64 value);

// The plain number format of the reports: grouped thousands, at most three decimals
// (rounded halves away from zero), none when the number is whole: "1,234.5", "1,600".
QString formatPlainNumber(double value);

} // namespace peld
