// The figures to quote, from an evaluation against the reference surface.
#include "results/quoted_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/optical_units.h"
#include "optics/error_figures.h"
#include "results/verdicts.h"

namespace {

ExtReal Nm(ExtReal mm) { return mm * kNanometresPerMm; }

std::vector<PolishZone> HighestZones(const TargetCorrection& correction) {
  std::vector<PolishZone> zones;
  // The entries are indices into correction.zones, and their order is kept in the result.
  for (const int j : correction.highestZones) {
    const ZoneAgainstTarget& zone = correction.zones[std::size_t(j)];
    zones.push_back({zone.radius, Nm(zone.height)});
  }
  return zones;
}

// e less its area-weighted least-squares fit by a + b r^2 over [inner, outer]
// (trapezoids in r dr on the grid samples there): what of the method's error
// a refocused reference cannot absorb.
RealArray0 LessFocus(const Profile& grid, const RealArray0& e, ExtReal inner, ExtReal outer) {
  // Sums for the 2 by 2 normal equations, with q = r^2: s0, s1 and s2 weigh 1, q and q^2, and t0
  // and t1 weigh the error and the error times q.
  ExtReal s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, t0 = 0.0L, t1 = 0.0L;
  for (int i = 1; i <= grid.profileLast; ++i) {
    const ExtReal r0 = grid.profileR[i - 1];
    const ExtReal r1 = grid.profileR[i];
    // Only intervals wholly inside count. With samples every 4 mm and a region of 10..50, the fit
    // runs from 12 to 48.
    if (r0 < inner || r1 > outer) continue;
    const ExtReal h = (r1 - r0) * 0.5L;
    for (const auto& [r, v] : {std::pair{r0, e[i - 1]}, std::pair{r1, e[i]}}) {
      const ExtReal w = h * r;
      const ExtReal q = r * r;
      s0 += w;
      s1 += w * q;
      s2 += w * q * q;
      t0 += w * v;
      t1 += w * q * v;
    }
  }
  RealArray0 rest = e;
  const ExtReal det = s0 * s2 - s1 * s1;
  // The determinant is 0 when no interval lay inside the region; the error is then returned as it
  // came.
  if (!(det > 0.0L)) return rest;
  const ExtReal b = (s0 * t1 - s1 * t0) / det;
  const ExtReal a = (t0 - b * s1) / s0;
  // The fit comes from the region but is taken off at every sample. An error of exactly 3 + 2 r^2
  // would leave 0 throughout.
  for (int i = 0; i <= grid.profileLast; ++i) {
    rest[i] = e[i] - (a + b * grid.profileR[i] * grid.profileR[i]);
  }
  return rest;
}

}  // namespace

MeasuredRegion RegionOf(const Measurement& measurement, const std::vector<ExtReal>& edges) {
  MeasuredRegion region;
  if (edges.size() >= 2) {
    region.inner = edges.front();
    region.outer = edges.back();
    region.fromMaskEdges = true;
    // A first edge at 20 mm sets this on a mirror whose inner radius is 0, but not on one with a
    // hole.
    region.centreUnmeasured = edges.front() > 0.0L && measurement.innerRadius <= 0.0L;
  } else if (measurement.zoneCount > 0) {
    // Zone radii count from 1, so the last is at zoneCount itself.
    region.inner = measurement.zoneRadius[1];
    region.outer = measurement.zoneRadius[measurement.zoneCount];
  }
  // Never beyond the glass that was reduced; a single zone read as a radius
  // spans no region, and is judged over the whole annulus.
  region.inner = std::max(region.inner, measurement.innerRadius);
  region.outer = std::min(region.outer, measurement.outerRadius);
  // Also reached with neither edges nor zones, where both bounds started at 0.
  if (!(region.outer > region.inner)) {
    region.inner = measurement.innerRadius;
    region.outer = measurement.outerRadius;
  }
  return region;
}

QuotedFigures QuoteFigures(const ReductionState& state, const TargetEvaluation& reference,
                           const TargetCorrection& correction, const MeasuredRegion& region) {
  QuotedFigures q;
  q.paraboloid = reference.conicConstant == -1.0L;
  q.referenceConic = reference.conicConstant;
  q.vertexRadius = reference.fit.conic.vertexRadius;
  q.focalLength = q.vertexRadius * 0.5L;
  // Focus and piston are removed only for these two figures; q.methodError below keeps the error
  // as evaluated.
  const ErrorFigures method =
      ErrorFiguresOver(state, LessFocus(state, reference.methodError, region.inner, region.outer),
                       region.inner, region.outer);
  q.methodErrorPvNm = method.pvNm;
  q.methodErrorRmsNm = method.rmsNm;
  q.region = region;
  q.measured = ErrorFiguresOver(state, reference.surfaceError, region.inner, region.outer);
  // Converted from the evaluation's own figures, not integrated again over a region.
  q.wholePupil = InWaves(reference.peakToValley, reference.rms, reference.strehlRatio);
  // This is the constant of the free fit, whereas referenceConic is the one the mirror is held
  // against.
  q.conicConstant = correction.bestFit.conic.conicConstant;
  q.conicTolerance = correction.conicTolerance;
  q.conicVerdict = VerdictName(correction.verdict);
  q.pvVerdict = PeakToValleyVerdict(q.measured.pvWaves);
  q.rmsVerdict = RmsVerdict(q.measured.rmsWaves);
  q.strehlVerdict = StrehlVerdict(q.measured.strehl);
  q.polish = HighestZones(correction);
  for (int i = 0; i <= state.profileLast; ++i)
    q.deviationNm.push_back(Nm(reference.surfaceError[i]));
  q.referenceFit = reference.fit.conic;
  q.bestFit = correction.bestFit.conic;
  q.methodError = reference.methodError;
  return q;
}
