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

// Outside the knots, or where the walk cannot step: the general evaluation.
ExtReal SplineOrder2Walk::Fallback(ExtReal x) {
  return EvaluateSpline(ws_, t_, nKnots_, k_, c_, x);
}
