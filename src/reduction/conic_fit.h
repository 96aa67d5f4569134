// The geometric conic fit: z = d0 + d1 r^2 + d2 r^4 fitted to the profile with
// the plain weight dr, read as the first two terms of a conic's expansion
// r^2/(2R) + (1 + K) r^4/(8 R^3).
#pragma once

#include "model/reduction_state.h"

// Solves the 3 x 3 normal equations over [innerRadius, outerRadius] with the
// moments in odeYNext, assigning numerics.SolverOrder = 3, and sets conicR = 0.5 / d1
// (vertex radius) and conicB = d2 / d1^3 - 1 (conic constant). d1 = 0 traps as
// a division by zero.
void FitConic(ReductionState& state);
