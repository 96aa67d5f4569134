// Zone readings as functions of the radius: order-2 B-splines in s = r^p with
// one knot interval per zone, fitted by weighted least squares, so that each
// fit passes through every reading and is a straight line in s between zones
// and beyond the first and the last zone.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/spline_order2_walk.h"

// The line that ends the run when a normal matrix of a reading fit is not
// positive definite, which well-formed input never produces.
inline constexpr std::string_view kFitFailureLine =
    " This shouldn't happen, please e-mail the zonal maintainers <zonal@users.noreply.example>";

// Sets splineOrder 2, knotCount zoneCount + 2, coefCount zoneCount and
// allocates fitMatrix with coefCount * coefCount values, once per run after the
// input is read. A failed allocation is heap exhaustion, which the new-handler
// of the start-up turns into a runtime error.
void PrepareReadingFits(ReductionState& state);

// Fits readings y[1..n] (n = zoneCount) of the zones zoneRadius[1..n] against
// s = r^p (p 1, 2 or 3), each weighted by its own s. Sizes t to n + 2 and c to
// n and fills them: t[1] = t[2] = -1, t[i] = zoneRadius[i-1]^p for i = 3..n,
// t[n+1] = t[n+2] = (outerRadius + 1)^p. Reads zoneCount, knotCount,
// splineOrder, zoneRadius and outerRadius; uses fitMatrix (prepared by
// PrepareReadingFits) as the normal matrix, assigns numerics.SolverOrder = n and moves
// the knot-search hint numerics.lastInterval.
// A zone whose s lies at or beyond the last knot (radius at or beyond 1 mm past
// the edge) has no interval and is left out, which leaves its coefficient
// without data; the factorisation then fails. A failed factorisation throws
// FatalMessage with kFitFailureLine.
void FitReadings(ReductionState& state, std::int16_t p, const RealArray1& y, RealArray1& t,
                 RealArray1& c);

// The fitted reading at radius r of the fit (p, t, c) that FitReadings made:
// the spline of order splineOrder on knotCount knots at s = r^p. Meant for
// 0 <= r <= outerRadius (at and beyond the end knots EvaluateSpline holds the
// value at the last knot); moves the knot-search hint numerics.lastInterval.
ExtReal SplineValue(const ReductionState& state, ExtReal r, std::int16_t p, const RealArray1& t,
                    const RealArray1& c);

// SplineValue of one fit (p, t, c) along a run of non-decreasing radii, as
// the surface march and the surface pass read it: the same value, bit for
// bit, at each radius (any radius, in any order), from a SplineOrder2Walk on
// s = r^p that steps along the knots instead of searching them. t and c must
// stay in place while the walk is used; it belongs to one thread and falls
// back to EvaluateSpline with state.numerics where SplineOrder2Walk does.
// Inline, with the walk's step, as the march reads two fits per step.
class ReadingFitWalk {
 public:
  ReadingFitWalk(const ReductionState& state, std::int16_t p, const RealArray1& t,
                 const RealArray1& c);
  ExtReal operator()(ExtReal r) {
    if (p_ == 2) return walk_(r * r);
    if (p_ == 3) return walk_(r * r * r);
    return walk_(r);
  }

 private:
  std::int16_t p_;
  SplineOrder2Walk walk_;
};

// The fits of the test: capX against r for the Foucault test; capX against r^2
// and capY against r^3 for the caustic test; capX against r^2 for the poor
// man's caustic test. capX goes to knotsX/coefX, capY to knotsY/coefY.
void FitTestReadings(ReductionState& state);
