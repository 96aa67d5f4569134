// The order-7 J0 spline on its own knots, with the knot interval carried from
// one argument to the next.
#include "numerics/bessel_j0_walk.h"

#include "numerics/bessel.h"
#include "numerics/indexed_array.h"

namespace {

constexpr int kOrder = 7;
constexpr int kKnots = 33;
constexpr int kCoef = kKnots - kOrder;
// On [0, 20) the interval index runs from 7 ([0, 1), the last of the seven
// knots at 0) to 26 ([19, 20)).
constexpr int kFirstInterval = kOrder;
constexpr int kLastInterval = kCoef;

// The spline of coefficients c at x on interval `left`, t[left] <= x <
// t[left+1], 7 <= left <= 26: BSplineValues and the sum of EvaluateSpline with
// every test of theirs decided in advance.
//   - Every difference exists (left + j <= 32 < 33 knots, j <= 6 < left) and
//     so does every B-spline's coefficient (left - 7 + m lies in 1..26): the
//     range tests all pass and nothing is zeroed.
//   - The zero-denominator guard never fires: the denominator is dR[i] +
//     dL[j+1-i] = (t[left+i] - x) + (x - t[left+i-j]). Its first term is
//     positive, because t[left+i] >= t[left+1] > x and the difference of two
//     different numbers is never rounded to zero; its second term is at least
//     zero, because t[left+i-j] <= t[left] <= x. A positive number plus one
//     that is not negative rounds to a positive number.
// What is left are the same operations in the same order, so the same bits.
// The loops have fixed trip counts and are unrolled whole, so that the basis
// values stay in registers where the x87 stack has room for them: a stored and
// reloaded ExtReal costs more than the arithmetic around it.
ExtReal SplineOnInterval(const double* t, ConstRealView1 c, int left, ExtReal x) {
  std::array<ExtReal, kOrder + 1> values{};
  std::array<ExtReal, kOrder> dL{};
  std::array<ExtReal, kOrder> dR{};
  values[1] = 1.0L;
#pragma GCC unroll 8
  for (int j = 1; j < kOrder; ++j) {
    dR[j] = ExtReal(t[left + j]) - x;
    dL[j] = x - ExtReal(t[left + 1 - j]);
    ExtReal saved = 0.0L;
#pragma GCC unroll 8
    for (int i = j; i >= 1; --i) {
      const ExtReal denominator = dR[i] + dL[j + 1 - i];
      const ExtReal term = values[i] / denominator;
      values[i + 1] = dL[j + 1 - i] * term + saved;
      saved = dR[i] * term;
    }
    values[1] = saved;
  }
  ExtReal sum = 0.0L;
#pragma GCC unroll 8
  for (int m = 1; m <= kOrder; ++m) sum = values[m] * c[left - kOrder + m] + sum;
  return sum;
}

}  // namespace

BesselJ0Walk::BesselJ0Walk(NumericsWorkspace& ws) : ws_(ws) {
  const BesselTables& tab = besselTables;
  walkable_ = tab.order == kOrder && tab.nKnots == kKnots && tab.nCoef == kCoef;
  for (int i = 1; i <= kKnots; ++i) {
    // 0 seven times, then 1 .. 19, then 20 seven times.
    const int whole = i <= kOrder ? 0 : (i <= kCoef ? i - kOrder : 20);
    knots_[i] = double(whole);
    if (tab.t[i] != ExtReal(whole)) walkable_ = false;
  }
}

ExtReal BesselJ0Walk::operator()(ExtReal x) {
  // Outside [t[7], t[27]) = [0, 20), NaN included, the general evaluation
  // with its end rules.
  if (!walkable_ ||
      !(x >= ExtReal(knots_[kFirstInterval]) && x < ExtReal(knots_[kLastInterval + 1]))) {
    return BesselJ0(ws_, x);
  }
  if (x < ExtReal(knots_[left_])) left_ = kFirstInterval;
  // t[left_] <= x < t[27]: the first knot above x is at most t[27], and the
  // knots from index 7 to 27 are distinct, so this is the interval that
  // FindKnotInterval finds (among equal knots, the last).
  while (!(x < ExtReal(knots_[left_ + 1]))) ++left_;
  return SplineOnInterval(knots_.data(), besselTables.c0, left_, x);
}
