#pragma once

#include "frame/preferences/distance_setting.h"

#include <QString>

#include <optional>

namespace peld {

// Distances are held as whole miles; these show and read them in a unit. Conversions
// round halves away from zero and saturate rather than overflow.

inline constexpr double kilometresPerMile = 1.609344;

qint64 milesToDisplay(qint64 miles, DistanceUnit unit);
qint64 displayToMiles(qint64 value, DistanceUnit unit);

// The trimmed text read as a whole number in `unit` (optional sign, ASCII digits, no
// grouping, no point), in whole miles; nothing when it is not one.
std::optional<qint64> parseDistanceToMiles(const QString &text, DistanceUnit unit);

// Plain digits of milesToDisplay, for an edit field; nothing stays nothing.
std::optional<QString> milesToFieldText(std::optional<qint64> miles, DistanceUnit unit);

// "12,345 miles", "19,867 km" (the unit word does not change for one).
QString formatDistance(qint64 miles, DistanceUnit unit);
// "12345 mi", "19867 km".
QString formatDistanceShort(qint64 miles, DistanceUnit unit);

} // namespace peld
