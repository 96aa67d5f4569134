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
class SplineOrder2Walk {
 public:
  SplineOrder2Walk(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots, std::int16_t k,
                   ConstRealView1 c);

  ExtReal operator()(ExtReal x);

 private:
  NumericsWorkspace& ws_;
  ConstRealView1 t_;
  ConstRealView1 c_;
  std::int16_t nKnots_;
  std::int16_t k_;
  bool walkable_ = false;
  int left_ = 1;  // t[left_] <= the previous abscissa
};
