#include "core/rounding.h"

#include <cmath>
#include <limits>

namespace peld {

namespace {

// Nudges a value that binary representation left a hair short of a half.
double nudged(double scaled)
{
    const double frac = std::abs(scaled - std::trunc(scaled));
    const double tolerance = 1e-9 * std::max(1.0, std::abs(scaled));
    if (std::abs(frac - 0.5) < tolerance)
        return scaled + std::copysign(tolerance, scaled);
    return scaled;
}

} // namespace

qint64 roundHalfAway(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(nudged(value));
    if (r >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (r <= static_cast<double>(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double p = std::pow(10.0, decimals);
    return std::round(nudged(value * p)) / p;
}

QString formatFixed(double value, int decimals)
{
    const double r = roundHalfAway(value, decimals);
    // No "-0.00": a value that rounds to zero is written without a sign.
    return QString::number(r == 0.0 ? 0.0 : r, 'f', decimals);
}

} // namespace peld
