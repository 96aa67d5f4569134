// An order-2 (piecewise linear) spline along a run of non-decreasing
// abscissae, as the surface march and the surface pass read the reading fits:
// the same arithmetic, the same bits as EvaluateSpline, without its interval
// search.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"

// One walk serves one spline: knots t[1..nKnots] and coefficients
// c[1..nKnots - 2] of order k, all read at every call (the walk keeps views,
// not copies, so the arrays must stay in place while it is used). For an x
// with t[1] <= x < t[nKnots] the interval is found by stepping right from the
// previous one (back to the first when x lies below it), and the two basis
// values and the sum are formed with exactly the operations of BSplineValues
// and EvaluateSpline in their order, minus the tests that cannot fail there:
// the result is bit for bit EvaluateSpline(ws, t, nKnots, 2, c, x). Any other
// x (outside the knots, NaN), any order other than 2 and knots that are not
// in non-decreasing order are handed to EvaluateSpline itself with the
// workspace given here, whose knot-search hint is all it moves. Allocates
// nothing; a walk belongs to one thread.
//
// The walk itself is inline: the surface march reads two fits per step, and
// an out-of-line call there returns each value through memory and breaks the
// step's chain of x87 operations; the fallback stays out of line.
class SplineOrder2Walk {
 public:
  SplineOrder2Walk(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots, std::int16_t k,
                   ConstRealView1 c);

  ExtReal operator()(ExtReal x);

 private:
  ExtReal Fallback(ExtReal x);

  NumericsWorkspace& ws_;
  ConstRealView1 t_;
  ConstRealView1 c_;
  std::int16_t nKnots_;
  std::int16_t k_;
  bool walkable_ = false;
  int left_ = 1;  // t[left_] <= the previous abscissa
};

// The order-2 spline's value at x on the interval `left` between its knots
// tLeft = t[left] and tRight = t[left + 1], of nKnots knots and the
// coefficients c: BSplineValues' and EvaluateSpline's operations in their
// order, where (as below) none of their tests can fail but the last
// interval's. The walk's arithmetic, and the surface march's walks'.
inline ExtReal Order2SplineOnInterval(ExtReal tLeft, ExtReal tRight, ExtReal x, int left,
                                      int nKnots, ConstRealView1 c) {
  const ExtReal dR = tRight - x;
  const ExtReal dL = x - tLeft;
  const ExtReal saved = 0.0L;
  const ExtReal denominator = dR + dL;
  const ExtReal term = 1.0L / denominator;
  ExtReal value2 = dL * term + saved;
  const ExtReal value1 = dR * term;
  if (left + 2 > nKnots) value2 = 0.0L;
  ExtReal sum = 0.0L;
  if (left - 1 >= 1) sum = value1 * c[left - 1] + sum;
  if (left <= nKnots - 2) sum = value2 * c[left] + sum;
  return sum;
}

// On t[1] <= x < t[nKnots] with non-decreasing knots, the interval `left` with
// t[left] <= x < t[left + 1] is the one FindKnotInterval finds (among equal
// knots the last), 1 <= left <= nKnots - 1, and in BSplineValues of order 2:
//   - both differences exist (left + 1 <= nKnots, 1 <= left) and the one
//     B-spline term's range test passes, so nothing is zeroed but the second
//     value on the last interval, whose B-spline would end past the last knot;
//   - the denominator (t[left+1] - x) + (x - t[left]) is positive: its first
//     term is, as x < t[left+1], and its second is not negative, so the
//     zero-denominator guard never fires.
// The sum then takes the coefficients left - 1 and left where they exist.
inline ExtReal SplineOrder2Walk::operator()(ExtReal x) {
  const ConstRealView1 t = t_;
  if (!walkable_ || !(x >= t[1] && x < t[nKnots_])) return Fallback(x);
  if (x < t[left_]) left_ = 1;
  while (!(x < t[left_ + 1])) ++left_;
  return Order2SplineOnInterval(t[left_], t[left_ + 1], x, left_, nKnots_, c_);
}
