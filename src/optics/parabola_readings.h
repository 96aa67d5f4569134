// The readings that the best-fit parabola itself would give in the test set-up
// of the run: where the light of the zone at radius y crosses the axis
// (knife-edge test) or touches its caustic (caustic tests).
#pragma once

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

struct ParabolaReading {
  ExtReal pCapX = 0.0L;  // axial reading minus the vertex radius of curvature R, mm
  ExtReal pCapY = 0.0L;  // lateral reading, mm (0 where the test has none)
};

// The readings at radius y > 0 of the parabola of vertex radius bigR (R) in
// the test set-up `setup`, where it has height hp and slope m (for the
// best-fit parabola X = parabolaC2 y^2 + parabolaC0, m = 2 parabolaC2 y and
// R = curvatureRadius).
//
// Moving source (the light of a zone returns along its normal):
//   knife-edge   pCapX = hp,            pCapY = 0
//   caustic      pCapX = y^2/R + hp,    pCapY = -y^3/R^2
//   poor man's   pCapX = y^2/R + hp,    pCapY = 0
// Fixed source on the axis at X = sourceDistance: the source ray is reflected
// at the surface point, r being the unit reflected direction and t the distance
// along it to the tangential focus, 1/t = (2/c)/rho - 1/dist, with c the cosine
// of incidence, rho the meridional radius of curvature R (1 + m^2)^(3/2) and
// dist the distance to the source:
//   knife-edge   pCapX = hp - y r_X / r_Y - R (where the ray crosses the axis)
//   caustic      pCapX = t r_X + hp - R,  pCapY = t r_Y + y
//   poor man's   pCapX = t r_X + hp - R
// t is formed only by the caustic tests. Where (2/c)/rho equals 1/dist the
// tangential focus lies at infinity: that set-up has no finite reading, and
// the division by zero ends the run through the floating-point trap (runtime
// error 200). On the axis (y = 0) r_Y is 0 and the knife-edge formula divides
// by it, so the caller never asks for y = 0.
ParabolaReading ParabolaReadings(const TestSetup& setup, ExtReal bigR, ExtReal y, ExtReal hp,
                                 ExtReal m);

// True where ParabolaReadings forms no arithmetic of its own (the moving
// source's knife-edge reading is hp itself), so that it raises no
// floating-point fault: a pass that keeps none of its readings may then
// leave it out.
inline bool ParabolaReadingsAreCopies(const TestSetup& setup) {
  return setup.sourceMode == SourceMode::moving && setup.testKind == TestKind::foucault;
}
