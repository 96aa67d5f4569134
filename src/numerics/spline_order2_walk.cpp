// The linear B-spline on its own knots, with the knot interval carried from
// one abscissa to the next.
#include "numerics/spline_order2_walk.h"

#include "numerics/bspline.h"

SplineOrder2Walk::SplineOrder2Walk(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots,
                                   std::int16_t k, ConstRealView1 c)
    : ws_(ws), t_(t), c_(c), nKnots_(nKnots), k_(k) {
  walkable_ = k == 2 && nKnots >= 3 && nKnots <= t.size() && nKnots - 2 <= c.size();
  for (int i = 1; walkable_ && i < nKnots; ++i) {
    if (!(t[i] <= t[i + 1])) walkable_ = false;
  }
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
ExtReal SplineOrder2Walk::operator()(ExtReal x) {
  const ConstRealView1 t = t_;
  if (!walkable_ || !(x >= t[1] && x < t[nKnots_])) {
    return EvaluateSpline(ws_, t, nKnots_, k_, c_, x);
  }
  if (x < t[left_]) left_ = 1;
  while (!(x < t[left_ + 1])) ++left_;
  const int left = left_;
  const int nCoef = nKnots_ - 2;

  const ExtReal dR = t[left + 1] - x;
  const ExtReal dL = x - t[left];
  const ExtReal saved = 0.0L;
  const ExtReal denominator = dR + dL;
  const ExtReal term = 1.0L / denominator;
  ExtReal value2 = dL * term + saved;
  const ExtReal value1 = dR * term;
  if (left + 2 > nKnots_) value2 = 0.0L;

  ExtReal sum = 0.0L;
  if (left - 1 >= 1) sum = value1 * c_[left - 1] + sum;
  if (left <= nCoef) sum = value2 * c_[left] + sum;
  return sum;
}
