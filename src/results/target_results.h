// The target conic in the results of a run: its figures, its zone table and
// the views of the profile and the far field against it, for the exports.
#pragma once

#include "optics/target_conic.h"
#include "optics/target_correction.h"
#include "results/run_results.h"

// Fills results.target from a target whose fits converged: the figures
// against the target (P-V, RMS, Strehl), the correction and its verdict, each
// zone's expected readings, height and correction, the highest zones, and the
// run's zone table, profile, far field and MTF gathered again (ResultsAgainst) from
// the reduction `state` and the target's evaluation, with the target's
// profile. There the zones' expected readings are the target's, the profile's
// axial difference is the fitted reading minus the target's (from the run's
// own difference to the parabola), and lambda f / rho follows the slope
// against the target.
void AttachTarget(RunResults& results, const ReductionState& state, const TargetEvaluation& target,
                  const TargetCorrection& correction);

// The results with the target in place of the parabola (figures, zones,
// profile, far field, MTF and pictures) and againstTarget set; the results themselves when they
// have no target.
RunResults TargetView(const RunResults& results);
