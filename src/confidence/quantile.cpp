// Interpolated sample quantiles.
#include "confidence/quantile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Where SortedQuantile of p over n values reads: x[i] and, unless i is the
// last index, x[i + 1].
struct QuantilePosition {
  ExtReal h;
  ExtReal below;
  std::size_t i;
};

QuantilePosition PositionOf(std::size_t n, ExtReal p) {
  const ExtReal h = ExtReal(n - 1) * p;
  const ExtReal below = std::floor(h);
  return {h, below, std::size_t(below)};
}

ExtReal Between(const QuantilePosition& at, ExtReal low, ExtReal high) {
  return low + (at.h - at.below) * (high - low);
}

}  // namespace

ExtReal SortedQuantile(std::span<const ExtReal> sorted, ExtReal p) {
  const QuantilePosition at = PositionOf(sorted.size(), p);
  if (at.i + 1 >= sorted.size()) return sorted[sorted.size() - 1];
  return Between(at, sorted[at.i], sorted[at.i + 1]);
}

// No value before `settled` is larger than any from it on, and the positions
// that the quantiles so far read hold their order statistics: the selection
// of position i goes on from there (the probabilities increase, so i is at
// least the last one read), and the one after it is the smallest of the rest.
void SelectQuantiles(std::span<ExtReal> values, std::span<const ExtReal> p,
                     std::span<ExtReal> quantiles) {
  const std::size_t n = values.size();
  std::size_t settled = 0;
  const auto settle = [&](std::size_t i) {
    if (i < settled) return;
    std::nth_element(values.begin() + std::ptrdiff_t(settled), values.begin() + std::ptrdiff_t(i),
                     values.end());
    settled = i + 1;
  };
  for (std::size_t j = 0; j < p.size() && j < quantiles.size(); ++j) {
    const QuantilePosition at = PositionOf(n, p[j]);
    if (at.i + 1 >= n) {
      settle(n - 1);
      quantiles[j] = values[n - 1];
      continue;
    }
    settle(at.i);
    if (at.i + 1 >= settled) {
      // The next order statistic is the smallest of the rest.
      const auto next = std::min_element(values.begin() + std::ptrdiff_t(at.i + 1), values.end());
      std::iter_swap(values.begin() + std::ptrdiff_t(at.i + 1), next);
      settled = at.i + 2;
    }
    quantiles[j] = Between(at, values[at.i], values[at.i + 1]);
  }
}

FigureSpread SpreadOf(ExtReal measured, std::vector<ExtReal> values) {
  FigureSpread spread;
  spread.measured = measured;
  if (values.empty()) return spread;
  constexpr ExtReal kP[5] = {0.025L, 0.1L, 0.5L, 0.9L, 0.975L};
  ExtReal q[5];
  SelectQuantiles(values, kP, q);
  spread.low95 = q[0];
  spread.low80 = q[1];
  spread.median = q[2];
  spread.high80 = q[3];
  spread.high95 = q[4];
  return spread;
}
