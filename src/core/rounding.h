#pragma once

#include <QString>
#include <QtGlobal>

namespace peld {

// Rounds to the nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Values beyond the range of qint64, and NaN, saturate (NaN gives 0).
qint64 roundHalfAway(double value);

// Rounds to `decimals` places, halves away from zero. A value a hair below a half
// because of binary representation (1.005) still rounds up.
double roundHalfAway(double value, int decimals);

// `value` with exactly `decimals` places after the point, rounded halves away from zero.
QString formatFixed(double value, int decimals);

} // namespace peld
