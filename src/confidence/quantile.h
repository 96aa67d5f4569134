// Quantiles of a sample of trial results.
#pragma once

#include <span>
#include <vector>

#include "model/confidence_summary.h"
#include "numerics/ext_real.h"

// The p-quantile (0 <= p <= 1) of the n >= 1 values of `sorted`, in
// increasing order: linear interpolation between the order statistics at
// h = (n - 1) p, x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h])
// (0-based), the continuous sample quantile that is the default of most
// statistics packages ("type 7"). p = 0 gives the smallest value, p = 1 the
// largest, p = 0.5 the median.
ExtReal SortedQuantile(std::span<const ExtReal> sorted, ExtReal p);

// SortedQuantile(sorted(values), p[j]) into quantiles[j] for each of the
// increasing probabilities p (as many as quantiles), with the values in any
// order and n >= 1: the same bits, from the order statistics that the
// quantiles read (selected, O(n) each, instead of a sort of all the values).
// May reorder `values`. The quantiles cannot tell which of equal values went
// where, not even 0 from -0, so any arrangement gives the same bits. The
// values must not be NaN (as for a sort).
void SelectQuantiles(std::span<ExtReal> values, std::span<const ExtReal> p,
                     std::span<ExtReal> quantiles);

// The spread of a figure over the trials' `values` (any order; none gives
// the measured value with zeros): their median and the 10 / 90 % and 2.5 /
// 97.5 % quantiles.
FigureSpread SpreadOf(ExtReal measured, std::vector<ExtReal> values);
