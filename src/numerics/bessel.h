// J0 and J1 from order-7 spline tables fitted at start-up to a Runge-Kutta
// solution of the Bessel system on [0, 20).
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

struct BesselTables {
  std::int16_t order = 7;
  std::int16_t nKnots = 33;
  std::int16_t nCoef = 26;
  FixedArray<ExtReal, 33> t;
  FixedArray<ExtReal, 26> c0;  // J0 coefficients
  FixedArray<ExtReal, 26> c1;  // J1 coefficients
};

// Module state.
// besselTables: built once by BuildBesselTables at start-up, read-only after
// that, read by BesselJ0 and BesselJ1.
extern BesselTables besselTables;

// The Bessel system y1' = -y2, y2' = y1 - y2/x (y2' = 0.5 at x = 0).
void BesselRhs(ExtReal x, ConstRealView1 y, RealView1 dydx);

// Integrates the Bessel system, fits both splines and fills besselTables.
// Returns false when the normal matrix did not factorise; the tables then hold
// no usable coefficients (the caller reports it).
bool BuildBesselTables();

ExtReal BesselJ0(ExtReal x);
ExtReal BesselJ1(ExtReal x);
