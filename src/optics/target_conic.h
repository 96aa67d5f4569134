// The mirror judged against the surface its maker intends: the conic of a given
// constant K0 fitted to the profile, the surface error against it, its
// peak-to-valley and RMS, the Strehl ratio and the far field against it.
#pragma once

#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "optics/conic_profile_fit.h"
#include "optics/row_sinks.h"
#include "optics/surface_evaluation.h"
#include "runtime/worker_pool.h"

inline constexpr int kMethodErrorPasses = 6;

// The evaluation against the target (SurfaceEvaluation: its reference the
// fitted conic; surfaceError[0..M] the profile with the method's error taken
// out minus the target, mm, with pupilCos, pupilSin, pupilCosSum,
// pupilSinSum, errorMax and errorMin, each started at 0 as for the parabola;
// peakToValley, rms (area-weighted), strehlRatio, the 99 far-field rows, the
// slopes and zone aberrations, and methodError [0..M]) and the fit that
// found the target.
struct TargetEvaluation : SurfaceEvaluation {
  ExtReal conicConstant = kParaboloidConic;  // K0
  ConicFit fit;  // vertex radius and height offset of the target; all below only when converged
  // The reduced profile with the method's error taken out, profileZ[i] -
  // methodError[i], on the reduction's grid: what the target is fitted to.
  Profile profile;
};

// Fits the target conic of constant conicConstant to the profile of a reduced
// state (FitConicProfile from the parabola's height offset parabolaC0 and
// vertex radius curvatureRadius, the constant held); takes out of the profile
// the reduction's own error on that conic (the error of joining the readings
// by straight lines, which would otherwise show as zones that are not on the
// glass) and fits the target once more to what remains, again until the
// target's radius moves less than kConicRadiusTolerance (at most
// kMethodErrorPasses times; a fit that does not settle counts as not
// converged); and when the fits converge evaluates the mirror against the
// target:
//   e_i      = profileZ[i] - methodError[i] - target height at profileR[i];
//   P-V      = max e_i - min e_i over the grid, the extremes started at 0;
//   RMS      = sqrt(|integral e^2 r dr| / integral r dr), PupilQuadrature of
//              e_i^2 y_i over the annulus, (a^2 - b^2) / 2 in closed form;
//   Strehl   = StrehlRatio of the pupil samples cos(K e_i) y_i, sin(K e_i) y_i;
//   far field: WriteFarFieldSection on those samples, its rows recorded (the
//              focal-plane steps shared out over the pool's threads);
//   zones:    ErrorSlopes and ZoneAberrations against the target's readings.
// Reads the grid, the profile, the parabola, the annulus and the Bessel tables
// (which must have been built); the state itself is not changed (but for its
// numerics workspace's search hint, which changes no result). A fit that
// does not converge leaves the surface error, the figures, the far field and
// the zones empty.
TargetEvaluation EvaluateTarget(const ReductionState& state, ExtReal conicConstant,
                                WorkerPool& pool);

// The same in the calling thread alone.
TargetEvaluation EvaluateTarget(const ReductionState& state, ExtReal conicConstant);
