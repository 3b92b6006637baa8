// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of a list of measured values (block times, load figures):
// count, mean, the 50th, 99th and 99.9th percentiles and the largest, the
// percentiles by the nearest rank of the sorted list.
//
// Threads: any (a pure function over the caller's list).
//
//     const SampleSummary s = summarise(times);   // sorts `times`
//     std::printf("%.1f %.1f\n", s.p99, s.max);
#pragma once

#include <cstddef>
#include <vector>

namespace qndl {

struct SampleSummary {
    std::size_t count = 0;
    double mean = 0.0;
    double p50 = 0.0;
    double p99 = 0.0;
    double p999 = 0.0;
    double max = 0.0;
};

// Sorts the values in place; an empty list gives all zeros.
SampleSummary summarise(std::vector<double>& values);

// The value at fraction `q` (0..1) of a sorted list, by the nearest rank.
double sortedPercentile(const std::vector<double>& sorted, double q) noexcept;

}  // namespace qndl
