// The figures to quote, from an evaluation against the reference surface.
#include "results/quoted_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/optical_units.h"
#include "results/verdicts.h"

namespace {

// The samples (r, e) of the grid over [inner, outer]: the error linear
// between grid samples at the two ends, the grid's own samples between.
std::vector<std::pair<ExtReal, ExtReal>> SamplesOver(const Profile& grid, const RealArray0& e,
                                                     ExtReal inner, ExtReal outer) {
  const int last = grid.profileLast;
  auto at = [&](ExtReal r) {
    if (r <= grid.profileR[0]) return e[0];
    for (int i = 1; i <= last; ++i) {
      if (r <= grid.profileR[i]) {
        const ExtReal t = (r - grid.profileR[i - 1]) / (grid.profileR[i] - grid.profileR[i - 1]);
        return e[i - 1] + t * (e[i] - e[i - 1]);
      }
    }
    return e[last];
  };
  std::vector<std::pair<ExtReal, ExtReal>> samples{{inner, at(inner)}};
  for (int i = 0; i <= last; ++i) {
    if (grid.profileR[i] > inner && grid.profileR[i] < outer) {
      samples.emplace_back(grid.profileR[i], e[i]);
    }
  }
  if (outer > inner) samples.emplace_back(outer, at(outer));
  return samples;
}

ExtReal Nm(ExtReal mm) { return mm * kNanometresPerMm; }

std::vector<PolishZone> HighestZones(const TargetCorrection& correction) {
  std::vector<PolishZone> zones;
  for (const int j : correction.highestZones) {
    const ZoneAgainstTarget& zone = correction.zones[std::size_t(j)];
    zones.push_back({zone.radius, Nm(zone.height)});
  }
  return zones;
}

ErrorFigures InWaves(ExtReal pvMm, ExtReal rmsMm, ExtReal strehl) {
  return {Nm(pvMm), Nm(rmsMm), pvMm / kHalfWaveMm, rmsMm / kHalfWaveMm, strehl};
}

// e less its area-weighted least-squares fit by a + b r^2 over [inner, outer]
// (trapezoids in r dr on the grid samples there): what of the method's error
// a refocused reference cannot absorb.
RealArray0 LessFocus(const Profile& grid, const RealArray0& e, ExtReal inner, ExtReal outer) {
  ExtReal s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, t0 = 0.0L, t1 = 0.0L;
  for (int i = 1; i <= grid.profileLast; ++i) {
    const ExtReal r0 = grid.profileR[i - 1];
    const ExtReal r1 = grid.profileR[i];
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
  if (!(det > 0.0L)) return rest;
  const ExtReal b = (s0 * t1 - s1 * t0) / det;
  const ExtReal a = (t0 - b * s1) / s0;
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
    region.centreUnmeasured = edges.front() > 0.0L && measurement.innerRadius <= 0.0L;
  } else if (measurement.zoneCount > 0) {
    region.inner = measurement.zoneRadius[1];
    region.outer = measurement.zoneRadius[measurement.zoneCount];
  }
  // Never beyond the glass that was reduced; a single zone read as a radius
  // spans no region, and is judged over the whole annulus.
  region.inner = std::max(region.inner, measurement.innerRadius);
  region.outer = std::min(region.outer, measurement.outerRadius);
  if (!(region.outer > region.inner)) {
    region.inner = measurement.innerRadius;
    region.outer = measurement.outerRadius;
  }
  return region;
}

ErrorFigures ErrorFiguresOver(const Profile& grid, const RealArray0& e, ExtReal inner,
                              ExtReal outer) {
  const auto samples = SamplesOver(grid, e, inner, outer);
  ExtReal high = samples.front().second;
  ExtReal low = high;
  for (const auto& [r, v] : samples) {
    high = std::max(high, v);
    low = std::min(low, v);
  }
  // Trapezoids in r dr of e, e^2, cos k e and sin k e.
  ExtReal area = 0.0L, first = 0.0L, second = 0.0L, re = 0.0L, im = 0.0L;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const auto [r0, e0] = samples[i - 1];
    const auto [r1, e1] = samples[i];
    const ExtReal h = (r1 - r0) * 0.5L;
    area += h * (r0 + r1);
    first += h * (e0 * r0 + e1 * r1);
    second += h * (e0 * e0 * r0 + e1 * e1 * r1);
    re += h * (std::cos(kPhasePerMm * e0) * r0 + std::cos(kPhasePerMm * e1) * r1);
    im += h * (std::sin(kPhasePerMm * e0) * r0 + std::sin(kPhasePerMm * e1) * r1);
  }
  if (area <= 0.0L) return InWaves(high - low, 0.0L, 1.0L);
  const ExtReal mean = first / area;
  const ExtReal variance = std::max(0.0L, second / area - mean * mean);
  const ExtReal strehl = (re * re + im * im) / (area * area);
  return InWaves(high - low, std::sqrt(variance), strehl);
}

QuotedFigures QuoteFigures(const ReductionState& state, const TargetEvaluation& reference,
                           const TargetCorrection& correction, const MeasuredRegion& region) {
  QuotedFigures q;
  q.paraboloid = reference.conicConstant == -1.0L;
  q.referenceConic = reference.conicConstant;
  q.vertexRadius = reference.fit.conic.vertexRadius;
  q.focalLength = q.vertexRadius * 0.5L;
  const ErrorFigures method =
      ErrorFiguresOver(state, LessFocus(state, reference.methodError, region.inner, region.outer),
                       region.inner, region.outer);
  q.methodErrorPvNm = method.pvNm;
  q.methodErrorRmsNm = method.rmsNm;
  q.region = region;
  q.measured = ErrorFiguresOver(state, reference.surfaceError, region.inner, region.outer);
  q.wholePupil = InWaves(reference.peakToValley, reference.rms, reference.strehlRatio);
  q.conicConstant = correction.bestFit.conic.conicConstant;
  q.conicTolerance = correction.conicTolerance;
  q.conicVerdict = VerdictName(correction.verdict);
  q.pvVerdict = PeakToValleyVerdict(q.measured.pvWaves);
  q.rmsVerdict = RmsVerdict(q.measured.rmsWaves);
  q.strehlVerdict = StrehlVerdict(q.measured.strehl);
  q.polish = HighestZones(correction);
  for (int i = 0; i <= state.profileLast; ++i)
    q.deviationNm.push_back(Nm(reference.surfaceError[i]));
  return q;
}
