// The reduction phases of one trial, run with the floating-point traps masked.
#include "confidence/trial_reduction.h"

#include <cfenv>
#include <cmath>

#include "optics/evaluate_surface.h"
#include "optics/pupil_integrals.h"
#include "optics/row_sinks.h"
#include "optics/strehl_ratio.h"
#include "platform/fatal_message.h"
#include "platform/fp_traps.h"
#include "reduction/conic_fit.h"
#include "reduction/parabola_fit.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_integration.h"

namespace {

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

class DiscardRows : public SurfaceRowSink {
 public:
  void WriteSurfaceRow(const SurfaceRow&) override {}
};

// The input group of a fresh record, as the reader fills it.
void CopyInput(const ReductionState& from, const RealArray1& capX, const RealArray1& capY,
               ReductionState& to) {
  to.testKind = from.testKind;
  to.sourceDistance = from.sourceDistance;
  to.sourceMode = from.sourceMode;
  to.outerRadius = from.outerRadius;
  to.innerRadius = from.innerRadius;
  to.zoneCount = from.zoneCount;
  to.zoneRadius = from.zoneRadius;
  to.capX = capX;
  to.capY = capY;
  to.odeRestart = true;
}

// The reduction and the evaluation without the far field. The one place that
// lists the phases a trial runs.
void ReduceAndEvaluate(ReductionState& state) {
  PrepareReadingFits(state);
  FitTestReadings(state);
  IntegrateSurface(state);
  FitParabola(state);
  FitConic(state);
  DiscardRows rows;
  EvaluateSurface(state, rows);
  FormPupilIntegrals(state);
}

bool Finite(const TrialFigures& f) {
  return std::isfinite(f.focalLength) && std::isfinite(f.vertexRadius) &&
         std::isfinite(f.conicConstant) && std::isfinite(f.peakToValley) && std::isfinite(f.rms) &&
         std::isfinite(f.strehl);
}

}  // namespace

std::optional<TrialFigures> ReduceTrial(const ReductionState& measurement, const RealArray1& capX,
                                        const RealArray1& capY, bool keepSurfaceError,
                                        ReductionState& scratch) {
  const MaskedFloatingPointTraps masked;
  std::feclearexcept(FE_ALL_EXCEPT);
  CopyInput(measurement, capX, capY, scratch);
  TrialFigures figures;
  try {
    ReduceAndEvaluate(scratch);
    figures.strehl = StrehlRatio(scratch);
  } catch (const FatalMessage&) {
    return std::nullopt;
  }
  figures.focalLength = scratch.focalLength;
  figures.vertexRadius = scratch.conicR;
  figures.conicConstant = scratch.conicB;
  figures.peakToValley = scratch.errorMax - scratch.errorMin;
  figures.rms = scratch.rmsDeviation;
  figures.parabolaC2 = scratch.parabolaC2;
  figures.curvatureRadius = scratch.curvatureRadius;
  if (std::fetestexcept(kFaults) != 0 || !Finite(figures)) return std::nullopt;
  if (keepSurfaceError) figures.surfaceError = scratch.surfaceError;
  return figures;
}
