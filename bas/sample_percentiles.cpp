// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/sample_percentiles.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qndl {

// Sorts measured values once and reads every percentile from that order by position, without
// interpolating. The rank is q times the count, rounded up, and the index is one less: for 10
// values q = 0.99 gives rank 10 and index 9, the largest. An empty list gives 0.
double sortedPercentile(const std::vector<double>& sorted, double q) noexcept {
    if (sorted.empty()) return 0.0;
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size()));
    // q = 0 gives rank 0, which must not be decremented as an unsigned index.
    const std::size_t at = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return sorted[std::min(at, sorted.size() - 1)];
}

SampleSummary summarise(std::vector<double>& values) {
    SampleSummary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.count = values.size();
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    s.p50 = sortedPercentile(values, 0.50);
    s.p99 = sortedPercentile(values, 0.99);
    s.p999 = sortedPercentile(values, 0.999);
    s.max = values.back();
    return s;
}

}  // namespace qndl
