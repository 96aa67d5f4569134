// The surface equation of each test: the slope (or, for the poor man's caustic
// test, the curvature) that the located point of a zone and the light source
// imply at a surface point, with the integrands of six moments of the height.
#pragma once

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// Number of state components the test integrates: 8 for the poor man's
// caustic test (height, moments, slope), 7 for the others.
int SurfaceComponentCount(TestKind testKind);

// The derivative at radius r of the state y (y[1] height z, y[2..7] moments,
// y[8] slope u for the poor man's caustic test) for the located point
// (Y, X) = (capY, capX) of the zone there, by testKind and sourceMode, with the
// fixed source at z = sourceDistance. Writes dy[1..7], and dy[8] for the poor
// man's caustic test only (dy[1] is then u); y[8] is read only then. A zero
// divisor or the root of a negative number traps as floating-point faults do.
void SurfaceDerivatives(const ReductionState& state, ExtReal r, ExtReal capX, ExtReal capY,
                        ConstRealView1 y, RealView1 dy);

// The right-hand side that the integrator calls: SurfaceDerivatives with X and
// Y from the reading fits at r (X from knotsX/coefX in r for the Foucault test
// and in r^2 otherwise; Y from knotsY/coefY in r^3 for the caustic test, 0
// otherwise). dy[8] is left untouched with 7 components.
void SurfaceRhs(const ReductionState& state, ExtReal r, ConstRealView1 y, RealView1 dy);
