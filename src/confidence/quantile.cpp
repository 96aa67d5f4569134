// Interpolated sample quantiles.
#include "confidence/quantile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

namespace {

// No item before `settled` is larger than any from it on, and the positions
// that the quantiles so far read hold their order statistics: the selection
// of position i goes on from there (the probabilities increase, so i is at
// least the last one read), and the one after it is the smallest of the rest.
// valueOf turns an item into its value.
template <class Item, class ValueOf>
void SelectFrom(std::span<Item> items, std::span<const ExtReal> p, std::span<ExtReal> quantiles,
                ValueOf valueOf) {
  const std::size_t n = items.size();
  std::size_t settled = 0;
  const auto settle = [&](std::size_t i) {
    if (i < settled) return;
    std::nth_element(items.begin() + std::ptrdiff_t(settled), items.begin() + std::ptrdiff_t(i),
                     items.end());
    settled = i + 1;
  };
  for (std::size_t j = 0; j < p.size() && j < quantiles.size(); ++j) {
    const QuantilePosition at = PositionOf(n, p[j]);
    if (at.i + 1 >= n) {
      settle(n - 1);
      quantiles[j] = valueOf(items[n - 1]);
      continue;
    }
    settle(at.i);
    if (at.i + 1 >= settled) {
      // The next order statistic is the smallest of the rest.
      const auto next = std::min_element(items.begin() + std::ptrdiff_t(at.i + 1), items.end());
      std::iter_swap(items.begin() + std::ptrdiff_t(at.i + 1), next);
      settled = at.i + 2;
    }
    quantiles[j] = Between(at, valueOf(items[at.i]), valueOf(items[at.i + 1]));
  }
}

#if defined(__SIZEOF_INT128__)
// The x87 extended format's 80 bits as an unsigned integer in the order of the
// values: the sign bit set for a value that is not negative, every bit
// inverted for one that is. Comparing two of these is two integer
// comparisons, where comparing two values loads both onto the floating-point
// stack. The order is that of the values, but for -0 before +0, which is one
// of the arrangements of equal values that a sort may give; the key gives its
// value's bits back.
__extension__ typedef unsigned __int128 OrderKey;
constexpr OrderKey kSignBit = OrderKey(1) << 79;
constexpr OrderKey kEightyBits = (OrderKey(1) << 80) - 1;

OrderKey KeyOf(ExtReal v) {
  std::uint64_t mantissa = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&mantissa, &v, sizeof mantissa);
  std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&v) + 8, sizeof signExponent);
  const OrderKey bits = (OrderKey(signExponent) << 64) | mantissa;
  return (bits & kSignBit) != 0 ? ~bits & kEightyBits : bits | kSignBit;
}

ExtReal ValueOf(OrderKey key) {
  const OrderKey bits = (key & kSignBit) != 0 ? key & ~kSignBit : ~key & kEightyBits;
  const auto mantissa = std::uint64_t(bits);
  const auto signExponent = std::uint16_t(bits >> 64);
  ExtReal v = 0.0L;
  std::memcpy(&v, &mantissa, sizeof mantissa);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signExponent, sizeof signExponent);
  return v;
}

constexpr bool kKeyedSelection = std::numeric_limits<ExtReal>::digits == 64 &&
                                 std::numeric_limits<ExtReal>::max_exponent == 16384 &&
                                 sizeof(ExtReal) >= 10;
#else
constexpr bool kKeyedSelection = false;
#endif

}  // namespace

void SelectQuantiles(std::span<ExtReal> values, std::span<const ExtReal> p,
                     std::span<ExtReal> quantiles) {
#if defined(__SIZEOF_INT128__)
  if constexpr (kKeyedSelection) {
    std::vector<OrderKey> keys(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) keys[i] = KeyOf(values[i]);
    SelectFrom(std::span<OrderKey>(keys), p, quantiles, [](OrderKey k) { return ValueOf(k); });
    return;
  }
#endif
  SelectFrom(values, p, quantiles, [](ExtReal v) { return v; });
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
