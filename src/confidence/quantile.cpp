// Interpolated sample quantiles.
#include "confidence/quantile.h"

#include <cmath>
#include <cstddef>

ExtReal SortedQuantile(std::span<const ExtReal> sorted, ExtReal p) {
  const ExtReal h = ExtReal(sorted.size() - 1) * p;
  const ExtReal below = std::floor(h);
  const auto i = std::size_t(below);
  // The guard also takes p = 1, where i is already the last index and sorted[i + 1] would lie past
  // the end.
  if (i + 1 >= sorted.size()) return sorted[sorted.size() - 1];
  return sorted[i] + (h - below) * (sorted[i + 1] - sorted[i]);
}
