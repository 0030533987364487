// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The q-th quantile (0 to 1) of measured values, nearest rank; 0 for no values.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace voxline::bench {

inline double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

}  // namespace voxline::bench
