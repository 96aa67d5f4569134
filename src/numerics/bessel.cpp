// Start-up tables of J0 and J1: a Runge-Kutta march of the Bessel system
// sampled every 0.1, fitted by weighted least squares with order-7 B-splines.
#include "numerics/bessel.h"

#include "numerics/bspline.h"
#include "numerics/cholesky.h"
#include "numerics/ode_step.h"

BesselTables besselTables;

void BesselRhs(ExtReal x, ConstRealView1 y, RealView1 dydx) {
  dydx[1] = -y[2];
  if (x != 0.0L) {
    dydx[2] = y[1] - y[2] / x;
  } else {
    // J1(x)/x -> 1/2 at the origin, so J1' = J0 - J1/x -> 1 - 1/2.
    dydx[2] = 0.5L;
  }
}

bool BuildBesselTables() {
  constexpr int kOrder = 7;
  constexpr int kKnots = 33;
  constexpr int kCoef = kKnots - kOrder;
  constexpr int kSamples = 198;
  BesselTables& tab = besselTables;

  tab.order = kOrder;
  tab.nKnots = kKnots;
  tab.nCoef = kCoef;
  // Seven-fold end knots: at 0 and at 20 the spline is a free polynomial piece.
  for (int i = 1; i <= kOrder; ++i) {
    tab.t[i] = 0.0L;
    tab.t[kKnots + 1 - i] = 20.0L;
  }
  for (int i = kOrder + 1; i <= kCoef; ++i) tab.t[i] = static_cast<ExtReal>(i - kOrder);

  // Construction-only storage (a FixedArray starts cleared). The coefficient
  // arrays first collect the right-hand sides of the normal equations.
  FixedArray<ExtReal, kCoef * kCoef> normal;
  tab.c0.fill(0.0L);
  tab.c1.fill(0.0L);
  FixedArray<ExtReal, kOrder> basis;
  FixedArray<ExtReal, 2> y;
  FixedArray<ExtReal, 2> yOut;
  auto normalIndex = [](int row, int col) { return (row - 1) * kCoef + col; };

  ExtReal x = 0.0L;
  ExtReal xEnd = 0.1L;
  y[1] = 1.0L;
  y[2] = 0.0L;
  yOut[1] = 1.0L;
  yOut[2] = 0.0L;
  // The march starts afresh from (1, 0) at 0 on every build; each later step
  // continues from the end of the one before.
  bool restart = true;
  const OdeRhs rhs = BesselRhs;
  NumericsWorkspace ws;

  for (int s = 1; s <= kSamples; ++s) {
    OdeStep(ws, rhs, restart, x, xEnd, y, yOut, 2);

    std::int16_t left = 1;
    std::int16_t flag = 0;
    FindKnotInterval(ws, tab.t, kKnots, xEnd, left, flag);
    BSplineValues(tab.t, kOrder, xEnd, left, basis);

    // The fit minimises the sum over the samples of xEnd * (spline - J)^2:
    // each sample weighted by its abscissa. Both triangles are filled.
    int lo = kOrder + 1 - left;
    if (lo < 1) lo = 1;
    for (int l = lo; l <= kOrder; ++l) {
      const int r = left - kOrder + l;
      tab.c0[r] = (xEnd * yOut[1]) * basis[l] + tab.c0[r];
      tab.c1[r] = (xEnd * yOut[2]) * basis[l] + tab.c1[r];
      for (int m = lo; m <= kOrder; ++m) {
        const int col = left - kOrder + m;
        normal[normalIndex(r, col)] = (xEnd * basis[l]) * basis[m] + normal[normalIndex(r, col)];
      }
    }
    xEnd = xEnd + 0.1L;
  }

  ws.SolverOrder = kCoef;
  std::int16_t failRow = 0;
  CholeskyFactor(ws, normal, failRow);
  if (failRow != 0) return false;
  CholeskySolve(ws, normal, tab.c0);
  CholeskySolve(ws, normal, tab.c1);
  return true;
}

ExtReal BesselJ0(NumericsWorkspace& ws, ExtReal x) {
  const BesselTables& tab = besselTables;
  return EvaluateSpline(ws, tab.t, tab.nKnots, tab.order, tab.c0, x);
}

ExtReal BesselJ1(NumericsWorkspace& ws, ExtReal x) {
  const BesselTables& tab = besselTables;
  return EvaluateSpline(ws, tab.t, tab.nKnots, tab.order, tab.c1, x);
}
