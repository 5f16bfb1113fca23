#pragma once

// Order statistics of a handful of samples, as the benchmark tables report them.

#include <vector>

struct Summary {
    int count = 0;
    double median = 0;
    double p95 = 0;
    double min = 0;
    double max = 0;
};

// Median of the sorted samples (mean of the middle two for an even count); p95 by nearest
// rank. An empty input gives a zero summary with count 0.
Summary Summarise(std::vector<double> samples);
