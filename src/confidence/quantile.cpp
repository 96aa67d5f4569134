// Interpolated sample quantiles.
#include "confidence/quantile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

ExtReal SortedQuantile(std::span<const ExtReal> sorted, ExtReal p) {
  const ExtReal h = ExtReal(sorted.size() - 1) * p;
  const ExtReal below = std::floor(h);
  const auto i = std::size_t(below);
  if (i + 1 >= sorted.size()) return sorted[sorted.size() - 1];
  return sorted[i] + (h - below) * (sorted[i + 1] - sorted[i]);
}

FigureSpread SpreadOf(ExtReal measured, std::vector<ExtReal> values) {
  FigureSpread spread;
  spread.measured = measured;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  spread.median = SortedQuantile(values, 0.5L);
  spread.low80 = SortedQuantile(values, 0.1L);
  spread.high80 = SortedQuantile(values, 0.9L);
  spread.low95 = SortedQuantile(values, 0.025L);
  spread.high95 = SortedQuantile(values, 0.975L);
  return spread;
}
