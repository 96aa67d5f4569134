// Correction of the mirror against the target conic: its own conic constant,
// the verdict, the zone-by-zone travel and the zones that stand highest.
#include "optics/target_correction.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/optical_units.h"
#include "numerics/linear_interpolation.h"
#include "optics/evaluate_surface.h"

namespace {

// Below this the target's readings of two zones coincide: the travel ratio
// has no meaning (a knife-edge moves in steps of hundredths of a millimetre).
constexpr ExtReal kStillTravel = 1.0e-9L;  // mm
// A zone standing less than this above the target is no place to polish: no
// test resolves it.
constexpr ExtReal kNegligibleHeight = 1.0e-6L;  // mm, 1 nm

// The residual at radius r, linear between the grid points around it, the
// end values beyond the grid.
ExtReal HeightAt(const ReductionState& state, const Evaluation& against, ExtReal r) {
  const int last = state.profileLast;
  const ConstRealView0 y = state.profileR;
  const ConstRealView0 e = against.surfaceError;
  // At the last sample itself its own value, not the interpolation towards it.
  if (r >= y[last]) return e[last];
  return LinearAt(
      std::size_t(last) + 1, [&](std::size_t i) { return y[int(i)]; },
      [&](std::size_t i) { return e[int(i)]; }, r);
}

// Sag of the conic from b to a.
ExtReal SagAcross(const ConicProfile& conic, ExtReal b, ExtReal a) {
  return ConicAt(conic, a).z - ConicAt(conic, b).z;
}

ExtReal ConicTolerance(const ReductionState& state, ExtReal vertexRadius) {
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  const ExtReal span = a * a - b * b;
  const ExtReal sigma = std::sqrt(-std::log(kDiffractionLimitedStrehl)) / kPhasePerMm;
  const ExtReal r3 = vertexRadius * vertexRadius * vertexRadius;
  return sigma * 48.0L * std::sqrt(5.0L) * r3 / (span * span);
}

CorrectionVerdict Verdict(ExtReal k, ExtReal k0, ExtReal tolerance) {
  if (std::fabs(k - k0) <= tolerance) return CorrectionVerdict::onTarget;
  // The way from the sphere towards the target; a spherical target is
  // overshot towards the paraboloid, as mirrors are figured.
  const ExtReal towards = k0 > 0.0L ? 1.0L : -1.0L;
  return towards * (k - k0) < 0.0L ? CorrectionVerdict::underCorrected
                                   : CorrectionVerdict::overCorrected;
}

std::vector<ZoneAgainstTarget> Zones(const ReductionState& state, const TargetEvaluation& target) {
  std::vector<ZoneAgainstTarget> zones;
  for (int j = 1; j <= state.zoneCount; ++j) {
    ZoneAgainstTarget zone;
    zone.radius = state.zoneRadius[j];
    zone.capX = state.capX[j];
    zone.capY = state.capY[j];
    zone.expected = ExpectedReadings(state, target.fit.conic, zone.radius);
    zone.height = HeightAt(state, target, zone.radius);
    if (!zones.empty()) {
      const ZoneAgainstTarget& previous = zones.back();
      const ExtReal travel = zone.expected.capX - previous.expected.capX;
      if (std::fabs(travel) > kStillTravel) {
        zone.correctionPercent = (zone.capX - previous.capX) / travel * 100.0L;
      }
    }
    zones.push_back(zone);
  }
  return zones;
}

std::vector<int> HighestZones(const std::vector<ZoneAgainstTarget>& zones) {
  std::vector<int> order(zones.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int p, int q) {
    return zones[std::size_t(p)].height > zones[std::size_t(q)].height;
  });
  std::vector<int> highest;
  for (const int j : order) {
    if (int(highest.size()) == kHighestZonesShown ||
        !(zones[std::size_t(j)].height > kNegligibleHeight))
      break;
    highest.push_back(j);
  }
  return highest;
}

}  // namespace

TargetCorrection CorrectionAgainstTarget(const ReductionState& state,
                                         const TargetEvaluation& target) {
  TargetCorrection correction;
  correction.bestFit = FitConicProfile(state, target.profile, target.fit.conic, true);
  if (correction.bestFit.status != ConicFitStatus::converged) return correction;

  const ConicProfile& best = correction.bestFit.conic;
  const ExtReal k = best.conicConstant;
  const ExtReal k0 = target.conicConstant;
  correction.sphericalTarget = k0 == 0.0L;
  if (!correction.sphericalTarget) correction.correctionPercent = k / k0 * 100.0L;
  ConicProfile sphere = best;
  sphere.conicConstant = 0.0L;
  correction.departure = SagAcross(best, state.innerRadius, state.outerRadius) -
                         SagAcross(sphere, state.innerRadius, state.outerRadius);
  correction.conicTolerance = ConicTolerance(state, target.fit.conic.vertexRadius);
  correction.verdict = Verdict(k, k0, correction.conicTolerance);
  correction.zones = Zones(state, target);
  correction.highestZones = HighestZones(correction.zones);
  return correction;
}

const char* VerdictName(CorrectionVerdict verdict) {
  switch (verdict) {
    case CorrectionVerdict::underCorrected:
      return "under-corrected";
    case CorrectionVerdict::overCorrected:
      return "over-corrected";
    case CorrectionVerdict::onTarget:
      break;
  }
  return "on target";
}
