#include "reports/column_widths.h"

#include <algorithm>
#include <numeric>

namespace peld {

namespace {

// The largest cap for which the capped needs together stay within `total`.
double capFor(std::vector<double> needs, double total)
{
    std::sort(needs.begin(), needs.end());
    double below = 0; // the needs under the cap, together
    for (std::size_t i = 0; i < needs.size(); ++i) {
        const double cap = (total - below) / double(needs.size() - i);
        if (needs[i] >= cap)
            return cap;
        below += needs[i];
    }
    return total;
}

} // namespace

std::vector<double> columnWidths(const std::vector<double> &weights, const std::vector<double> &least, double total)
{
    const std::size_t n = least.size();
    if (n == 0)
        return {};
    std::vector<double> weight(n, 1.0);
    if (weights.size() == n && std::accumulate(weights.begin(), weights.end(), 0.0) > 0)
        for (std::size_t i = 0; i < n; ++i)
            weight[i] = std::max(0.0, weights[i]);
    std::vector<double> need(n);
    for (std::size_t i = 0; i < n; ++i)
        need[i] = std::max(0.0, least[i]);
    const double cap = capFor(need, std::max(0.0, total));
    for (double &w : need)
        w = std::min(w, cap);

    // Columns whose share falls short of their need take their need; the rest share what
    // is left by weight, until no share falls short.
    std::vector<bool> fixed(n, false);
    std::vector<double> out(n, 0);
    for (;;) {
        double left = total;
        double weightLeft = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (fixed[i])
                left -= need[i];
            else
                weightLeft += weight[i];
        }
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (fixed[i]) {
                out[i] = need[i];
                continue;
            }
            out[i] = weightLeft > 0 ? std::max(0.0, left) * weight[i] / weightLeft : 0;
            if (out[i] + 1e-9 < need[i]) {
                fixed[i] = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    // Rounding and the zero weights: whatever is left goes to the last free column.
    const double sum = std::accumulate(out.begin(), out.end(), 0.0);
    if (sum < total) {
        std::size_t last = n - 1;
        for (std::size_t i = n; i-- > 0;)
            if (!fixed[i]) {
                last = i;
                break;
            }
        out[last] += total - sum;
    }
    return out;
}

} // namespace peld
