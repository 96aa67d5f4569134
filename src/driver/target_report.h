// The mirror judged against the conic its maker intends, when that is not the
// paraboloid every run judges it against: computed after the evaluation,
// printed after the final summary.
#pragma once

#include <optional>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"

struct TargetReport {
  TargetEvaluation target;
  TargetCorrection correction;
};

// Nothing for the paraboloid's constant (a run without a target is the run as
// it always was); otherwise the target's figures and the correction, computed
// on copies of the reduced state (which must still hold the evaluation's grid,
// so before the deviation plot moves its ends).
std::optional<TargetReport> JudgeAgainstTarget(const ReductionState& state, ExtReal conicConstant);

// Prints the target block on the console; a target that could not be fitted
// ends the run with its one-line message (FatalMessage) instead.
void PrintTargetReport(const TargetReport& report);
