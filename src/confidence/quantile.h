// Quantiles of a sample of trial results.
#pragma once

#include <span>

#include "numerics/ext_real.h"

// The p-quantile (0 <= p <= 1) of the n >= 1 values of `sorted`, in
// increasing order: linear interpolation between the order statistics at
// h = (n - 1) p, x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h])
// (0-based), the continuous sample quantile that is the default of most
// statistics packages ("type 7"). p = 0 gives the smallest value, p = 1 the
// largest, p = 0.5 the median.
ExtReal SortedQuantile(std::span<const ExtReal> sorted, ExtReal p);
