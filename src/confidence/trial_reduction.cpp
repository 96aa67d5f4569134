// One trial: a fresh record of the trial's readings, reduced and evaluated with
// the floating-point traps masked.
#include "confidence/trial_reduction.h"

#include <cmath>

#include "optics/evaluate_mirror.h"

namespace {

bool Finite(const TrialFigures& f) {
  return std::isfinite(f.focalLength) && std::isfinite(f.vertexRadius) &&
         std::isfinite(f.conicConstant) && std::isfinite(f.peakToValley) && std::isfinite(f.rms) &&
         std::isfinite(f.strehl);
}

}  // namespace

std::optional<TrialFigures> ReduceTrial(const ReductionState& measurement, const RealArray1& capX,
                                        const RealArray1& capY, bool keepSurfaceError,
                                        ReductionState& scratch) {
  // The whole record is replaced first, which clears what the previous trial left in it. The
  // trial's readings must go in after this, or the assignment would overwrite them.
  scratch = MeasurementOf(measurement);
  scratch.capX = capX;
  scratch.capY = capY;
  if (!TryReduceAndEvaluate(scratch).ok()) return std::nullopt;
  TrialFigures figures;
  figures.focalLength = scratch.focalLength;
  figures.vertexRadius = scratch.conicR;
  figures.conicConstant = scratch.conicB;
  figures.peakToValley = scratch.peakToValley;
  figures.rms = scratch.rmsDeviation;
  figures.strehl = scratch.strehlRatio;
  figures.parabolaC2 = scratch.parabolaC2;
  figures.curvatureRadius = scratch.curvatureRadius;
  // With the traps masked an infinity or a NaN can come out of a reduction without stopping it,
  // and a NaN has no place in the sorted samples that quantiles are read from.
  if (!Finite(figures)) return std::nullopt;
  // The grid is copied last, so a rejected trial does not pay for it.
  if (keepSurfaceError) figures.surfaceError = scratch.surfaceError;
  return figures;
}
