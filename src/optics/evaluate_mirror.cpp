// The figures of a reduced mirror, and a reduction with its evaluation that
// reports a fault instead of trapping.
#include "optics/evaluate_mirror.h"

#include <cmath>
#include <limits>

#include "optics/evaluate_surface.h"
#include "optics/pupil_integrals.h"
#include "optics/strehl_ratio.h"
#include "reduction/reduce_measurement.h"
#include "runtime/runtime_failure.h"

namespace {

bool AllFinite(ConstRealView0 values) {
  for (int i = values.first(); i <= values.last(); ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

// The order matters: the pupil integrals are summed from the cosine and sine samples that the
// surface pass stores, and the Strehl ratio is taken last, from those integrals.
void EvaluateMirror(ReductionState& state, SurfaceRowSink& sink) {
  EvaluateSurface(state, sink);
  FormPupilIntegrals(state);
  // Both extremes start at 0, so the difference is never negative and counts the zero level:
  // errors running from 2 to 5 give 5, not 3.
  state.peakToValley = state.errorMax - state.errorMin;
  state.strehlRatio = StrehlRatio(state);
}

ComputationOutcome TryReduceAndEvaluate(ReductionState& state) {
  ComputationOutcome outcome = TryReduceMeasurement(state);
  if (!outcome.ok()) return outcome;
  NullSurfaceRowSink rows;
  outcome = RunWithTrapsMasked([&] { EvaluateMirror(state, rows); });
  // Checked only after a clean outcome, so that a fault already recorded keeps its own termination
  // and message.
  if (outcome.ok() && !(AllFinite(state.profileZ) && AllFinite(state.surfaceError) &&
                        std::isfinite(state.peakToValley) && std::isfinite(state.strehlRatio))) {
    outcome.termination = ComputationTermination::nonFiniteResult;
    outcome.message = "the evaluation is not finite";
  }
  return outcome;
}

ComputationOutcome TryReduceAndEvaluateSurfaceError(ReductionState& state) {
  ComputationOutcome outcome = TryReduceMeasurement(state);
  if (!outcome.ok()) return outcome;
  bool phasesFinite = true;
  outcome = RunWithTrapsMasked([&] {
    phasesFinite = EvaluateSurfaceError(state);
    state.peakToValley = state.errorMax - state.errorMin;
    // The NaN marks the ratio as not computed, which is why the finiteness test below leaves it
    // out.
    state.strehlRatio = std::numeric_limits<ExtReal>::quiet_NaN();
  });
  // Comes before the finiteness test: an infinite error also makes its phase infinite, and must be
  // reported as the fault, not as nonFiniteResult.
  if (outcome.ok() && !phasesFinite) {
    outcome.termination = ComputationTermination::floatingPointFault;
    outcome.code = kRuntimeInvalidOperation;
    outcome.message = "invalid floating-point operation";
  }
  if (outcome.ok() && !(AllFinite(state.profileZ) && AllFinite(state.surfaceError) &&
                        std::isfinite(state.peakToValley))) {
    outcome.termination = ComputationTermination::nonFiniteResult;
    outcome.message = "the evaluation is not finite";
  }
  return outcome;
}
