// Surface error, wavefront figures, far field and zone aberrations against the
// target conic, formed by the same functions as the best-fit parabola's.
#include "optics/target_conic.h"

#include <cmath>

#include "optics/evaluate_surface.h"
#include "optics/far_field.h"
#include "optics/method_error.h"
#include "optics/pupil_integrals.h"
#include "optics/pupil_quadrature.h"
#include "optics/row_sinks.h"
#include "optics/strehl_ratio.h"

namespace {

// The surface pass's samples, with the target in place of the parabola.
void SetResidual(const ReductionState& state, TargetEvaluation& target) {
  StartSurfaceError(state, target);
  const ConicProfile& conic = target.fit.conic;
  for (int i = 0; i <= state.profileLast; ++i) {
    SetSurfaceErrorSample(state, target, i,
                          target.profile.profileZ[i] - ConicAt(conic, state.profileR[i]).z);
  }
}

ExtReal AreaWeightedRms(const ReductionState& state, const Evaluation& against) {
  const ConstRealView0 y = state.profileR;
  const ConstRealView0 e = against.surfaceError;
  const auto squares =
      PupilRule<1>(state, [&](int i) { return std::array<ExtReal, 1>{e[i] * e[i] * y[i]}; });
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  const ExtReal area = (a * a - b * b) * 0.5L;
  return std::sqrt(std::fabs(squares[0]) / area);
}

}  // namespace

TargetEvaluation EvaluateTarget(const ReductionState& state, ExtReal conicConstant) {
  WorkerPool callerOnly(1);
  return EvaluateTarget(state, conicConstant, callerOnly);
}

TargetEvaluation EvaluateTarget(const ReductionState& state, ExtReal conicConstant,
                                WorkerPool& pool) {
  TargetEvaluation target;
  target.conicConstant = conicConstant;
  ConicProfile start;
  start.heightOffset = state.parabolaC0;
  start.vertexRadius = state.curvatureRadius;
  start.conicConstant = conicConstant;
  target.fit = FitConicProfile(state, start, false);
  if (target.fit.status != ConicFitStatus::converged) return target;

  // The straight lines between zones bend the reduced profile of any conic by
  // a few nm, more the farther its readings are from straight; the target's
  // own readings, reduced in the same way, carry the same error, so it is
  // taken out before the mirror is compared with the target. That error moves
  // with the target's radius by a part dR/R of itself, so the target is
  // refitted until its radius settles, within the fit's tolerance.
  target.profile = state;
  for (int pass = 1; pass <= kMethodErrorPasses; ++pass) {
    const ConicProfile previous = target.fit.conic;
    target.methodError = ReductionErrorOfConic(state, previous);
    for (int i = 0; i <= state.profileLast; ++i) {
      target.profile.profileZ[i] = state.profileZ[i] - target.methodError[i];
    }
    const int steps = target.fit.steps;
    target.fit = FitConicProfile(state, target.profile, previous, false);
    target.fit.steps += steps;
    if (target.fit.status != ConicFitStatus::converged) return target;
    const ExtReal moved = target.fit.conic.vertexRadius - previous.vertexRadius;
    if (std::fabs(moved) <= kConicRadiusTolerance) break;
    if (pass == kMethodErrorPasses) {
      target.fit.status = ConicFitStatus::notConverged;
      return target;
    }
  }

  target.reference.bestFitParabola = false;
  target.reference.vertexRadius = target.fit.conic.vertexRadius;
  target.reference.conic = target.fit.conic;
  SetResidual(state, target);
  FormPupilIntegrals(state, target);
  target.peakToValley = target.errorMax - target.errorMin;
  target.rms = AreaWeightedRms(state, target);
  target.strehlRatio = StrehlRatio(state, target);

  target.farField.reserve(kFarFieldSteps / 2 + 1);
  FarFieldRecorder rows(target.farField);
  WriteFarFieldSection(state, target, rows, pool);
  target.slopes = ErrorSlopes(state, target);
  target.zones = ZoneAberrations(state, target);
  return target;
}
