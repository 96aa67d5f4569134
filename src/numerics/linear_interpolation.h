// Linear interpolation in a table of increasing abscissae: the one form every
// curve sampled on a grid is read between its samples with.
#pragma once

#include <cstddef>

#include "numerics/ext_real.h"

// The value at r of the polyline through (x(i), y(i)), i = 0..n-1, with x(i)
// increasing: y(i-1) + t (y(i) - y(i-1)), t = (r - x(i-1)) / (x(i) - x(i-1)),
// for the first i with r <= x(i); y(0) at and below x(0) and y(n-1) above
// x(n-1), so the ends hold their values outside the table. x and y are
// callables of the index, so any table (an array, a field of a record) can be
// read; n must be at least 1.
template <class X, class Y>
ExtReal LinearAt(std::size_t n, const X& x, const Y& y, ExtReal r) {
  if (r <= x(0)) return y(0);
  for (std::size_t i = 1; i < n; ++i) {
    if (r <= x(i)) {
      const ExtReal t = (r - x(i - 1)) / (x(i) - x(i - 1));
      const ExtReal a = y(i - 1);
      return a + t * (y(i) - a);
    }
  }
  return y(n - 1);
}
