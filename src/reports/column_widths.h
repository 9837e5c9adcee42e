#pragma once

#include <vector>

namespace peld {

// The widths of a table's columns across `total`: in proportion to `weights` (all equal
// when empty or when they do not match `least` in size), then widened where a column
// would be narrower than `least` (the width of its longest word): a word is broken only
// when it alone is wider than the page allows. While every column's least width fits, each
// column has at least that; the others share what is left by their weights. When they do
// not all fit, the narrowest needs are met first and the widest take the rest. The widths
// add up to `total`.
std::vector<double> columnWidths(const std::vector<double> &weights, const std::vector<double> &least, double total);

} // namespace peld
