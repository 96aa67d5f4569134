// The surface profile: the surface equation integrated outwards from the inner
// radius to the edge in 1 mm Runge-Kutta steps, with the moments of the height
// that the parabola and conic fits use.
#pragma once

#include "model/reduction_state.h"

// Integrates SurfaceRhs from innerRadius b to outerRadius a (a > b >= 0) with
// height 0 at b and stores profileR/profileZ[0..profileLast] at b, b + 1, ...
// and a, sized from the march itself. Afterwards odeYNext holds z(a) and the
// moments over [b, a]. Consumes odeRestart (which must still be set) and writes
// odeY, stepStart and stepEnd.
// Poor man's caustic test: the start slope at b is 0 without a hole; with one
// (b > 0) it is found by marching the same equation from the axis, where the
// slope is 0 by symmetry, to b with a restart flag of its own, twice: the
// second time from the axial height that puts the surface at height 0 at b.
void IntegrateSurface(ReductionState& state);
