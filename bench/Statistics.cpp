/*
 * Sorts its own copy of the samples once and reads the figures off that order, leaving the
 * caller's vector as it was.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

Summary Summarise(std::vector<double> samples) {
    Summary summary;
    if (samples.empty()) {
        return summary;
    }
    std::sort(samples.begin(), samples.end());
    const auto n = samples.size();
    summary.count = static_cast<int>(n);
    summary.min = samples.front();
    summary.max = samples.back();
    summary.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
    // Ten samples give ceil(9.5) = 10, so index 9: below twenty samples p95 equals the maximum.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    summary.p95 = samples[std::max<std::size_t>(rank, 1) - 1];
    return summary;
}
