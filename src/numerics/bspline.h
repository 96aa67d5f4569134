// B-splines over a non-decreasing knot sequence: the knot interval of an
// abscissa, the values of the B-splines that can be nonzero there, and the
// value of a spline given by its coefficients.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// Largest order whose difference arrays fit the work storage of BSplineValues.
inline constexpr int kMaxSplineOrder = 21;

// Module state.
// lastInterval: start value 1; written and read by FindKnotInterval only. It is
// where the next search begins, shared by every caller whatever its knots; no
// result depends on it.
extern std::int16_t lastInterval;

// Finds left with t[left] <= x < t[left+1] in t[1..nKnots] (nKnots >= 1).
// flag 0: x inside; left is the last index of a run of repeated knots.
// flag -1, left 1: x < t[1].  flag +1, left nKnots: x >= t[nKnots].
void FindKnotInterval(ConstRealView1 t, std::int16_t nKnots, ExtReal x, std::int16_t& left,
                      std::int16_t& flag);

// Fills values[1..k] with the values at x of the order-k B-splines that can be
// nonzero on interval `left`: position m holds B_{left-k+m}. Positions whose
// B-spline would begin before knot 1 hold 0.
void BSplineValues(ConstRealView1 t, std::int16_t k, ExtReal x, std::int16_t left,
                   RealView1 values);

// The value at x of the spline with knots t[1..nKnots], order k and
// coefficients c[1..nKnots-k].
ExtReal EvaluateSpline(ConstRealView1 t, std::int16_t nKnots, std::int16_t k, ConstRealView1 c,
                       ExtReal x);
