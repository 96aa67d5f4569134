// The evaluation against a reference surface: the best-fit parabola's from
// the record, and the zone aberrations of any reference.
#include "optics/surface_evaluation.h"

#include <utility>

#include "model/optical_units.h"
#include "numerics/linear_interpolation.h"
#include "optics/expected_readings.h"
#include "optics/parabola_readings.h"

namespace {

// 1 for a source moving with the knife-edge, 2 for a fixed source.
ExtReal SourceFactor(const TestSetup& setup) {
  return setup.sourceMode == SourceMode::moving ? 1.0L : 2.0L;
}

// The reference's axial and lateral readings at zone radius y.
ExpectedReading ReferenceReadings(const ReductionState& state, const ReferenceSurface& reference,
                                  ExtReal y) {
  if (!reference.bestFitParabola) return ExpectedReadings(state, reference.conic, y);
  const ExtReal R = reference.vertexRadius;
  const ExtReal hp = reference.parabolaC2 * (y * y) + reference.parabolaC0;
  const ExtReal m = 2.0L * reference.parabolaC2 * y;
  const ParabolaReading expected = ParabolaReadings(state, R, y, hp, m);
  return {expected.pCapX + R, expected.pCapY};
}

}  // namespace

ExtReal AiryRadius(const ReductionState& state) {
  const ExtReal diameter = 2.0L * state.outerRadius;
  return 1.22L * kWavelengthMm * state.focalLength / diameter;
}

std::vector<ExtReal> ErrorSlopes(const Profile& grid, const Evaluation& against) {
  const int last = grid.profileLast;
  std::vector<ExtReal> slope(std::size_t(last) + 1, 0.0L);
  for (int i = 0; i <= last; ++i) {
    const int lo = i > 0 ? i - 1 : i;
    const int hi = i < last ? i + 1 : i;
    if (hi == lo) continue;
    slope[std::size_t(i)] = (against.surfaceError[hi] - against.surfaceError[lo]) /
                            (grid.profileR[hi] - grid.profileR[lo]);
  }
  return slope;
}

ExtReal SlopeAt(const Profile& grid, const std::vector<ExtReal>& slopes, ExtReal r) {
  return LinearAt(
      slopes.size(), [&](std::size_t i) { return grid.profileR[int(i)]; },
      [&](std::size_t i) { return slopes[i]; }, r);
}

std::vector<ZoneAberration> ZoneAberrations(const ReductionState& state,
                                            const SurfaceEvaluation& evaluation) {
  std::vector<ZoneAberration> zones;
  const ExtReal R = state.curvatureRadius;
  const ExtReal rho = AiryRadius(state);
  const ExtReal toFocalPlane = 2.0L * state.focalLength / rho;
  for (int i = 1; i <= state.zoneCount; ++i) {
    ZoneAberration z;
    const ExtReal y = state.zoneRadius[i];
    const ExpectedReading expected = ReferenceReadings(state, evaluation.reference, y);
    z.radius = y;
    z.expectedAxial = expected.capX;
    z.expectedLateral = expected.capY;
    z.axialDifference = state.capX[i] - z.expectedAxial;
    z.slope = SlopeAt(state, evaluation.slopes, y);
    // The field's sign: a zone whose surface rises more steeply than the
    // reference's has its centre of curvature short of it, its reading
    // below the reference's, and a negative aberration.
    z.lambdaFOverRho = -toFocalPlane * z.slope;
    if (state.testKind == TestKind::foucault) z.axialTolerance = SourceFactor(state) * rho * R / y;
    zones.push_back(z);
  }
  return zones;
}

SurfaceEvaluation ParabolaEvaluation(const ReductionState& state,
                                     std::vector<FarFieldRow> farField) {
  SurfaceEvaluation evaluation;
  static_cast<Evaluation&>(evaluation) = state;
  evaluation.reference.bestFitParabola = true;
  evaluation.reference.parabolaC2 = state.parabolaC2;
  evaluation.reference.parabolaC0 = state.parabolaC0;
  evaluation.reference.vertexRadius = state.curvatureRadius;
  evaluation.rms = state.rmsDeviation;
  evaluation.farField = std::move(farField);
  evaluation.slopes = ErrorSlopes(state, evaluation);
  evaluation.zones = ZoneAberrations(state, evaluation);
  return evaluation;
}
