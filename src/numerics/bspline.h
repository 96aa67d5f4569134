// B-splines over a non-decreasing knot sequence: the knot interval of an
// abscissa, the values of the B-splines that can be nonzero there, and the
// value of a spline given by its coefficients.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"

// Largest order whose difference arrays fit the work storage of BSplineValues
// (kMaxSplineOrder - 1 differences on each side).
inline constexpr int kMaxSplineOrder = 21;

// Finds left with t[left] <= x < t[left+1] in t[1..nKnots]; t holds at least
// nKnots values, nKnots >= 1.
//   flag 0:              t[1] <= x < t[nKnots]; 1 <= left <= nKnots - 1, and
//                        among repeated knots left is the last index of the run.
//   flag -1, left 1:     x < t[1].
//   flag +1, left nKnots: x >= t[nKnots] (the right end point itself too).
// Every comparison is x < t[i], so a point on a knot belongs to the interval on
// its right. Starts from ws.lastInterval and widens with doubling steps, so a
// search next to the previous one costs a few comparisons; leaves the hint
// where it ended. The hint is shared by every search of the workspace,
// whatever its knots; no result depends on it. A hint below 1 is treated as 1,
// one beyond the sequence as its last interval.
// Open case: nKnots < 1 reads no knot and gives left 1, flag -1.
void FindKnotInterval(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots, ExtReal x,
                      std::int16_t& left, std::int16_t& flag);

// Fills values[1..k] (values holds at least k positions) with the values at x
// of the order-k B-splines that can be nonzero on interval `left`: position m
// holds B_{left-k+m}, the B-spline on t[left-k+m .. left+m]. The knots read are
// t[left+1-j] for j = 1..min(k-1, left) and t[left+j] for j = 1..k-1 as far as
// the view t reaches; nothing but values[1..k] and local work storage is
// written.
//   Left end: positions whose B-spline would begin before knot 1 hold 0 (for
//   left = k-1, position 1 holds the value of the B-spline that would begin one
//   knot before t[1]; it does not depend on that knot and has no coefficient).
//   Right end (order 2 and above): the view t is taken as the whole knot
//   sequence. Differences that would need a knot beyond it are not formed;
//   positions whose B-spline would end beyond t's last knot hold 0, the others
//   their ordinary values, which only use existing knots. Pass a view of
//   exactly the sequence's knots to get this; a longer view is read as if its
//   extra entries were knots.
//   Order 1: values[1] = 1 for every left in 1..t.size(), whatever x.
// Open cases:
//   - k outside 1..kMaxSplineOrder: the work storage cannot hold the
//     differences; values[1..k] are all set to 0 (k < 1 writes nothing).
//   - left outside 1..t.size(): no interval; values[1..k] are all 0.
//   - A B-spline over coincident knots (denominator zero, which happens only
//     off the knot range, below a repeated first knot) is taken as 0, the
//     usual 0/0 = 0 of the recurrence; no division by zero is executed.
void BSplineValues(ConstRealView1 t, std::int16_t k, ExtReal x, std::int16_t left,
                   RealView1 values);

// The value at x of the spline with knots t[1..nKnots] (t holds at least
// nKnots values), order k and coefficients c[1..nKnots-k]: one interval search
// on (t, nKnots, x) with the hint of ws, the basis values there, and the sum over m = 1..k of
// values[m] * c[left-k+m] for the coefficients that exist, m ascending.
// Open cases:
//   - x >= t[nKnots]: the limit from the left at t[nKnots], evaluated on the
//     last nonempty knot interval (a constant continuation to the right; no
//     knot or coefficient beyond the sequence is read).
//   - x < t[1] with a repeated first knot (t[2] = t[1]): the value at t[1], a
//     constant continuation to the left. With a simple first knot the lowest
//     polynomial piece is continued (only c[1] contributes there).
//   - k outside 1..kMaxSplineOrder, no coefficient (nKnots - k < 1), or all
//     knots equal: 0.
ExtReal EvaluateSpline(NumericsWorkspace& ws, ConstRealView1 t, std::int16_t nKnots, std::int16_t k,
                       ConstRealView1 c, ExtReal x);
