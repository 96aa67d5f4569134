// Knot interval search, Cox-de Boor basis values and spline evaluation.
#include "numerics/bspline.h"

void FindKnotInterval(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots, ExtReal x,
                      std::int16_t& left, std::int16_t& flag) {
  // lo is the search hint itself: whatever lo holds when the search ends is
  // where the next one begins. Indices are int so that lo + step cannot
  // overflow the 16-bit range before it is compared with nKnots.
  int lo = ws.lastInterval;
  auto finish = [&](int foundLeft, int foundFlag) {
    ws.lastInterval = static_cast<std::int16_t>(lo);
    left = static_cast<std::int16_t>(foundLeft);
    flag = static_cast<std::int16_t>(foundFlag);
  };
  // An empty sequence has no knot to compare with; report "below the range"
  // without reading t.
  if (nKnots < 1) {
    finish(1, -1);
    return;
  }
  if (lo < 1) lo = 1;
  int hi = lo + 1;

  // A hint at or beyond the last interval (possibly left by a longer
  // sequence) is moved onto the last interval.
  if (hi >= nKnots) {
    if (!(x < t[nKnots])) {
      finish(nKnots, +1);
      return;
    }
    if (nKnots <= 1) {
      finish(1, -1);
      return;
    }
    lo = nKnots - 1;
    hi = nKnots;
  }

  if (!(x < t[hi])) {
    // x lies right of the hint: widen to the right with doubling steps.
    int step = 1;
    for (;;) {
      lo = hi;
      hi = lo + step;
      if (hi >= nKnots) {
        if (!(x < t[nKnots])) {
          finish(nKnots, +1);
          return;
        }
        hi = nKnots;
        break;
      }
      if (x < t[hi]) break;
      step = 2 * step;
    }
  } else {
    if (!(x < t[lo])) {
      finish(lo, 0);
      return;
    }
    // x lies left of the hint: widen to the left with doubling steps.
    int step = 1;
    for (;;) {
      hi = lo;
      lo = hi - step;
      if (lo <= 1) {
        lo = 1;
        if (x < t[1]) {
          finish(1, -1);
          return;
        }
        break;
      }
      if (!(x < t[lo])) break;
      step = 2 * step;
    }
  }

  // t[lo] <= x < t[hi]: halve until the bracket is one interval wide. Because
  // x < t[hi] stays true, lo ends as the last index of a run of equal knots.
  for (;;) {
    const int mid = (lo + hi) / 2;
    if (mid == lo) {
      finish(lo, 0);
      return;
    }
    if (x < t[mid]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
}

void BSplineValues(ConstRealView1 t, std::int16_t k, ExtReal x, std::int16_t left,
                   RealView1 values) {
  if (k < 1) return;
  const int nT = t.size();
  // Orders beyond the work storage, and intervals that are not in the
  // sequence, get no values rather than reads past the arrays.
  if (k > kMaxSplineOrder || left < 1 || left > nT) {
    for (int m = 1; m <= k; ++m) values[m] = 0.0L;
    return;
  }

  // dR[j] = t[left+j] - x and dL[j] = x - t[left+1-j]: the distances from x to
  // the knots right and left of the interval. A difference that would need a
  // knot outside t is never formed, and every term that would use it is
  // skipped: its B-spline does not exist. So no difference is read unset, and
  // the scratch storage need not be cleared.
  ScratchArray<ExtReal, kMaxSplineOrder - 1> dL;
  ScratchArray<ExtReal, kMaxSplineOrder - 1> dR;

  values[1] = 1.0L;
  // Raise the order from j to j + 1. Running i downwards, each values[i+1] is
  // overwritten only after its order-j value has been used, so the order is
  // raised in place.
  for (int j = 1; j < k; ++j) {
    if (left + j <= nT) dR[j] = t[left + j] - x;
    if (j <= left) dL[j] = x - t[left + 1 - j];
    ExtReal saved = 0.0L;
    for (int i = j; i >= 1; --i) {
      if (left + i >= j + 1 && left + i <= nT) {
        const ExtReal denominator = dR[i] + dL[j + 1 - i];
        // The denominator is the knot span t[left+i] - t[left+i-j], at least
        // t[left+1] - t[left] > 0 when x lies in interval left. It can vanish
        // only for an x outside it, such as one below a repeated first knot; a
        // B-spline over coincident knots is 0 (the 0/0 = 0 of the recurrence),
        // and the division is not executed.
        ExtReal term = 0.0L;
        if (denominator != 0.0L) term = values[i] / denominator;
        values[i + 1] = dL[j + 1 - i] * term + saved;
        saved = dR[i] * term;
      } else {
        values[i + 1] = 0.0L;
      }
    }
    values[1] = (j <= left) ? saved : 0.0L;
  }

  // Near the right end the recurrence leaves partial values in the positions
  // whose B-splines would end beyond the last knot; they have no coefficient,
  // and zero says so.
  if (k >= 2) {
    for (int m = 1; m <= k; ++m) {
      if (left + m > nT) values[m] = 0.0L;
    }
  }
}

ExtReal EvaluateSpline(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots, std::int16_t k,
                       ConstRealView1 c, ExtReal x) {
  const int nCoef = nKnots - k;
  // Without a basis that fits the work storage, or without a coefficient,
  // there is no spline: its value is taken as 0.
  if (k < 1 || k > kMaxSplineOrder || nCoef < 1) return 0.0L;
  // The basis sees exactly this sequence, so nothing beyond t[nKnots] is read
  // even when t is a longer array.
  ZONAL_INDEX_CHECK(nKnots <= t.size());
  const ConstRealView1 knots(t.data(), nKnots);

  std::int16_t left = 1;
  std::int16_t flag = 0;
  FindKnotInterval(ws, knots, nKnots, x, left, flag);

  // Below a repeated first knot the lowest piece has a zero-length support, so
  // there is nothing to continue: the spline is held at its value at t[1].
  if (flag < 0 && !(knots[1] < knots[2])) {
    x = knots[1];
    FindKnotInterval(ws, knots, nKnots, x, left, flag);
  }
  // At or beyond the last knot the spline is held at its limit from the left
  // at t[nKnots], taken on the last interval of nonzero length.
  if (flag > 0) {
    x = knots[nKnots];
    int last = nKnots - 1;
    while (last >= 1 && !(knots[last] < x)) --last;
    if (last < 1) return 0.0L;  // all knots coincide: no interval at all
    left = static_cast<std::int16_t>(last);
  }

  ScratchArray<ExtReal, kMaxSplineOrder> values;  // all k positions are written
  BSplineValues(knots, k, x, left, values);

  ExtReal sum = 0.0L;
  for (int m = 1; m <= k; ++m) {
    const int index = left - k + m;
    if (index >= 1 && index <= nCoef) sum = values[m] * c[index] + sum;
  }
  return sum;
}
