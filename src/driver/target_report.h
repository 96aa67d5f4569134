// The mirror judged against the conic its maker intends, when that is not the
// paraboloid every run judges it against: computed after the evaluation,
// printed after the final summary.
#pragma once

#include <optional>
#include <string>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"
#include "runtime/worker_pool.h"

struct TargetReport {
  TargetEvaluation target;
  TargetCorrection correction;
  // What stopped the computation (a floating-point fault, figures that are
  // not finite), "" when it ran through.
  std::string fault;
};

// Nothing for the paraboloid's constant (a run without a target is the run as
// it always was); otherwise the target's figures and the correction, computed
// with the floating-point traps masked in the calling thread (a constant such
// as -1e4930 overflows, and the run's own outputs must not be lost to it: the
// fault comes back in `fault`, as do figures that are not finite), on copies
// of the reduced state (which must still hold the evaluation's grid,
// so before the deviation plot moves its ends); the far field against the
// target runs on the pool.
std::optional<TargetReport> JudgeAgainstTarget(const ReductionState& state, ExtReal conicConstant,
                                               WorkerPool& pool);

// True when the computation ran through and both fits of the target
// converged, so that it has figures.
bool TargetFitted(const TargetReport& report);

// Prints the target block on the console, or for a target that could not be
// fitted an empty line and its one-line message; false for the latter, so
// that the run, which goes on with what else it was asked, ends with exit
// status 1. inchMm: the mm of an inch for a sheet in inches (its zones then
// also in inches), else 0.
bool PrintTargetReport(const TargetReport& report, ExtReal inchMm = 0.0L);
