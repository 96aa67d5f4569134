// One trial: a fresh record of the trial's readings, reduced and evaluated with
// the floating-point traps masked.
#include "confidence/trial_reduction.h"

#include <cmath>
#include <limits>
#include <utility>

#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "model/optical_units.h"
#include "optics/evaluate_mirror.h"

namespace {

bool Finite(const TrialFigures& f, bool strehl) {
  return std::isfinite(f.focalLength) && std::isfinite(f.vertexRadius) &&
         std::isfinite(f.conicConstant) && std::isfinite(f.peakToValley) && std::isfinite(f.rms) &&
         (!strehl || std::isfinite(f.strehl));
}

// The contrast losses against the trial's own best-fit parabola, as the run's
// MTF takes them against the measured one's; NaN when the grid is too short
// or a loss is not finite, so the summary leaves the trial out of them.
ContrastLosses TrialContrastLosses(const ReductionState& reduced, TransferRules* rules) {
  constexpr ExtReal kNaN = std::numeric_limits<ExtReal>::quiet_NaN();
  if (reduced.profileLast < 1) return {kNaN, kNaN};
  const RadialWavefront wavefront =
      WavefrontOfGrid(reduced.profileR, reduced.surfaceError, reduced.profileLast, kWavelengthMm);
  ContrastLosses losses =
      rules ? QuotedContrastLosses(wavefront, *rules) : QuotedContrastLosses(wavefront);
  if (!std::isfinite(losses.s02)) losses.s02 = kNaN;
  if (!std::isfinite(losses.s05)) losses.s05 = kNaN;
  return losses;
}

// The fresh record's array, empty as a fresh record's is, in the storage of
// the work record's: emptying keeps a vector's capacity, so the trial's
// reduction fills it without allocating or growing it again.
template <int Base>
void KeepStorage(IndexedArray<ExtReal, Base>& fresh, IndexedArray<ExtReal, Base>& old) {
  if (fresh.size() != 0) return;
  old.assign(0);
  std::swap(fresh, old);
}

// scratch = MeasurementOf(measurement), the arrays that the reduction and the
// evaluation fill in the storage that scratch's own held: the record is the
// fresh one, field for field (an empty array is empty whatever its
// capacity), but a trial no longer allocates and grows each of them anew.
void StartFromMeasurement(const ReductionState& measurement, ReductionState& scratch) {
  ReductionState fresh = MeasurementOf(measurement);
  KeepStorage(fresh.knotsX, scratch.knotsX);
  KeepStorage(fresh.coefX, scratch.coefX);
  KeepStorage(fresh.knotsY, scratch.knotsY);
  KeepStorage(fresh.coefY, scratch.coefY);
  KeepStorage(fresh.fitMatrix, scratch.fitMatrix);
  KeepStorage(fresh.profileR, scratch.profileR);
  KeepStorage(fresh.profileZ, scratch.profileZ);
  KeepStorage(fresh.surfaceError, scratch.surfaceError);
  KeepStorage(fresh.pupilCos, scratch.pupilCos);
  KeepStorage(fresh.pupilSin, scratch.pupilSin);
  scratch = std::move(fresh);
}

}  // namespace

std::optional<TrialFigures> ReduceTrial(const ReductionState& measurement, const RealArray1& capX,
                                        const RealArray1& capY, TrialRequest request,
                                        ReductionState& scratch) {
  StartFromMeasurement(measurement, scratch);
  scratch.capX = capX;
  scratch.capY = capY;
  scratch.phasesByQuadrants = true;
  const ComputationOutcome outcome =
      request.noStrehl ? TryReduceAndEvaluateSurfaceError(scratch) : TryReduceAndEvaluate(scratch);
  if (!outcome.ok()) return std::nullopt;
  TrialFigures figures;
  figures.focalLength = scratch.focalLength;
  figures.vertexRadius = scratch.conicR;
  figures.conicConstant = scratch.conicB;
  figures.peakToValley = scratch.peakToValley;
  figures.rms = scratch.rmsDeviation;
  figures.strehl = scratch.strehlRatio;
  figures.parabolaC2 = scratch.parabolaC2;
  figures.curvatureRadius = scratch.curvatureRadius;
  if (!Finite(figures, !request.noStrehl)) return std::nullopt;
  if (request.keepSurfaceError) figures.surfaceError = scratch.surfaceError;
  if (request.contrastLoss) AddContrastLosses(scratch, request.rules, figures);
  return figures;
}

void AddContrastLosses(const ReductionState& reduced, TransferRules* rules, TrialFigures& figures) {
  const ContrastLosses losses = TrialContrastLosses(reduced, rules);
  figures.contrastLoss02 = losses.s02;
  figures.contrastLoss05 = losses.s05;
}
