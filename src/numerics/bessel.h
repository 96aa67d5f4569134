// J0 and J1 from order-7 spline tables fitted at start-up to a Runge-Kutta
// solution of the Bessel system on [0, 20).
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"

// The splines of J0 and J1: knots t[1..7] = 0, t[i] = i - 7 for i = 8..26,
// t[27..33] = 20, and their 26 coefficients each.
struct BesselTables {
  std::int16_t order = 7;
  std::int16_t nKnots = 33;
  std::int16_t nCoef = 26;
  FixedArray<ExtReal, 33> t;
  FixedArray<ExtReal, 26> c0;  // J0 coefficients
  FixedArray<ExtReal, 26> c1;  // J1 coefficients
};

// Module state.
// besselTables: all zero until BuildBesselTables fills it at start-up;
// read-only after that, read by BesselJ0 and BesselJ1.
extern BesselTables besselTables;

// The Bessel system y1' = -y2, y2' = y1 - y2/x, whose solution from y = (1, 0)
// at 0 is (J0, J1). At x = 0 exactly y2' is the limit 0.5 of J1' there, so the
// right-hand side never divides by zero. Reads y[1..2], writes dydx[1..2].
void BesselRhs(ExtReal x, ConstRealView1 y, RealView1 dydx);

// Marches the Bessel system from 0 in 198 Runge-Kutta steps of 0.1 (each end
// the running sum of 0.1), weights the sample at each end abscissa by the
// abscissa itself, and fits J0 and J1 by least squares with the order-7 spline
// of besselTables (one order-26 normal matrix, factorised once, solved twice).
// Writes besselTables and nothing else (the march, the fit and the solve use a
// workspace of their own); prints nothing. Returns false when the normal matrix did not factorise;
// the coefficients then hold the right-hand sides, no usable values (the caller reports it). Every
// build starts its march afresh, so building again gives the same tables.
bool BuildBesselTables();

// The J0 and J1 splines at x (EvaluateSpline on besselTables); they follow the
// true functions within 1e-5 on [0.1, 19.6] and within 2e-5 at 0, where the
// fit gives no weight. Write only the knot-search hint of ws; allocate
// nothing. Any number of threads may evaluate at once, each with its own ws.
// Open cases (valid arguments are 0 <= x < 20):
//   - x < 0: the value at 0 (c0[1] and c1[1]), the first knot being 7-fold.
//   - x >= 20: the limit from the left at 20 of the last polynomial piece.
ExtReal BesselJ0(NumericsWorkspace& ws, ExtReal x);
ExtReal BesselJ1(NumericsWorkspace& ws, ExtReal x);
