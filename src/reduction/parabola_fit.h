// The best-fit parabola z = c0 + c2 r^2 of the profile, weighted by area, from
// the moments of the height integrated with the profile.
#pragma once

#include "model/reduction_state.h"

// Solves the 2 x 2 normal equations over [innerRadius, outerRadius] with the
// moments in odeYNext, assigning numerics.SolverOrder = 2, and sets parabolaC0,
// parabolaC2, rmsDeviation (area-weighted RMS of the profile about the
// parabola), focalLength = 0.25 / c2 and curvatureRadius = 2 focalLength.
// c2 = 0 or an empty annulus traps as a division by zero.
void FitParabola(ReductionState& state);
