// Least-squares order-2 B-spline fits of the zone readings in s = r^p.
#include "reduction/reading_fit.h"

#include <cassert>
#include <string>

#include "numerics/bspline.h"
#include "numerics/cholesky.h"
#include "runtime/fatal_message.h"

namespace {

// The abscissa of a radius for power p: the Foucault readings are fitted in r,
// the caustic readings in r^2 and r^3, along which they vary nearly linearly.
ExtReal PowerOf(ExtReal v, std::int16_t p) {
  if (p == 2) return v * v;
  if (p == 3) return v * v * v;
  return v;
}

}  // namespace

void PrepareReadingFits(ReductionState& state) {
  state.splineOrder = 2;
  state.knotCount = std::int16_t(state.zoneCount + 2);
  state.coefCount = state.zoneCount;
  state.fitMatrix.assign(int(state.coefCount) * int(state.coefCount), 0.0L);
}

void FitReadings(ReductionState& state, std::int16_t p, const RealArray1& y, RealArray1& t,
                 RealArray1& c) {
  const int n = state.zoneCount;
  const std::int16_t k = state.splineOrder;
  const ExtReal a = state.outerRadius;

  // Two knots below every abscissa start the first interval; the end knots a
  // millimetre past the edge leave the last zones and the edge inside the last
  // interval, so the fit extrapolates linearly in s up to the edge.
  t.assign(n + 2, 0.0L);
  t[1] = -1.0L;
  t[2] = -1.0L;
  for (int i = 3; i <= n; ++i) t[i] = PowerOf(state.zoneRadius[i - 1], p);
  t[n + 1] = PowerOf(a + 1.0L, p);
  t[n + 2] = t[n + 1];

  c.assign(n, 0.0L);
  assert(state.fitMatrix.size() == n * n);
  RealView1 matrix = state.fitMatrix.view();
  for (int i = 1; i <= n * n; ++i) matrix[i] = 0.0L;
  auto entry = [&matrix, n](int row, int col) -> ExtReal& { return matrix[(row - 1) * n + col]; };

  FixedArray<ExtReal, kMaxSplineOrder> basis;
  for (int j = 1; j <= n; ++j) {
    const ExtReal s = PowerOf(state.zoneRadius[j], p);
    std::int16_t left = 0;
    std::int16_t flag = 0;
    FindKnotInterval(state.numerics, t, state.knotCount, s, left, flag);
    // Beyond the last knot there is no interval whose B-splines exist.
    if (flag > 0) continue;
    BSplineValues(t, k, s, left, basis);
    int first = k + 1 - left;
    if (first < 1) first = 1;
    for (int i = first; i <= k; ++i) {
      const int row = left - k + i;
      c[row] = c[row] + s * y[j] * basis[i];
      for (int l = first; l <= k; ++l) {
        const int col = left - k + l;
        entry(row, col) = entry(row, col) + s * basis[i] * basis[l];
      }
    }
  }
  // A first abscissa of 0 carries weight 0; the first coefficient is then
  // pinned to the first reading instead.
  if (entry(1, 1) == 0.0L) {
    entry(1, 1) = 1.0L;
    c[1] = y[1];
  }

  state.numerics.SolverOrder = std::int16_t(n);
  std::int16_t failRow = 0;
  CholeskyFactor(state.numerics, matrix, failRow);
  if (failRow != 0) throw FatalMessage(std::string(kFitFailureLine));
  CholeskySolve(state.numerics, matrix, c);
}

ExtReal SplineValue(const ReductionState& state, ExtReal r, std::int16_t p, const RealArray1& t,
                    const RealArray1& c) {
  return EvaluateSpline(state.numerics, t, state.knotCount, state.splineOrder, c, PowerOf(r, p));
}

ReadingFitWalk::ReadingFitWalk(const ReductionState& state, std::int16_t p, const RealArray1& t,
                               const RealArray1& c)
    : p_(p), walk_(state.numerics, t.view(), state.knotCount, state.splineOrder, c.view()) {}


void FitTestReadings(ReductionState& state) {
  switch (state.testKind) {
    case TestKind::foucault:
      FitReadings(state, 1, state.capX, state.knotsX, state.coefX);
      break;
    case TestKind::caustic:
      FitReadings(state, 2, state.capX, state.knotsX, state.coefX);
      FitReadings(state, 3, state.capY, state.knotsY, state.coefY);
      break;
    case TestKind::poorMan:
      FitReadings(state, 2, state.capX, state.knotsX, state.coefX);
      break;
  }
}
