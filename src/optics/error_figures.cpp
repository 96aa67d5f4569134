// P-V, RMS and Strehl ratio of a surface error over part of the grid.
#include "optics/error_figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/optical_units.h"
#include "numerics/phase_sincos.h"

namespace {

// The place of the error at r on the grid, as LinearAt reads it: the first
// point at and below the grid, the last above it, else linear between the
// points i - 1 and i of the first i with r <= r[i].
ErrorSamplePlan::Sample PlaceOf(const Profile& grid, ExtReal r) {
  const int last = grid.profileLast;
  ErrorSamplePlan::Sample s;
  if (r <= grid.profileR[0]) return s;
  for (int i = 1; i <= last; ++i) {
    if (r <= grid.profileR[i]) {
      s.index = i;
      s.between = true;
      s.t = (r - grid.profileR[i - 1]) / (grid.profileR[i] - grid.profileR[i - 1]);
      return s;
    }
  }
  s.index = last;
  return s;
}

ExtReal ValueAt(const ErrorSamplePlan::Sample& s, const RealArray0& e) {
  if (!s.between) return e[s.index];
  const ExtReal a = e[s.index - 1];
  return a + s.t * (e[s.index] - a);
}

}  // namespace

ErrorFigures InWaves(ExtReal pvMm, ExtReal rmsMm, ExtReal strehl) {
  return {pvMm * kNanometresPerMm, rmsMm * kNanometresPerMm, pvMm / kHalfWaveMm,
          rmsMm / kHalfWaveMm, strehl};
}

ErrorSamplePlan PlanErrorSamples(const Profile& grid, ExtReal inner, ExtReal outer) {
  // The samples (r, e) over [inner, outer]: the error linear between grid
  // samples at the two ends, the grid's own samples between.
  const int last = grid.profileLast;
  std::vector<ExtReal> radius{inner};
  ErrorSamplePlan plan;
  plan.samples.push_back(PlaceOf(grid, inner));
  for (int i = 0; i <= last; ++i) {
    if (grid.profileR[i] > inner && grid.profileR[i] < outer) {
      radius.push_back(grid.profileR[i]);
      ErrorSamplePlan::Sample s;
      s.index = i;
      plan.samples.push_back(s);
    }
  }
  if (outer > inner) {
    radius.push_back(outer);
    plan.samples.push_back(PlaceOf(grid, outer));
  }
  // Each sample's weight in the trapezoids in r dr: half the widths on its
  // two sides, times r.
  const std::size_t n = radius.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ExtReal r = radius[i];
    const ExtReal left = i > 0 ? r - radius[i - 1] : 0.0L;
    const ExtReal right = i + 1 < n ? radius[i + 1] - r : 0.0L;
    const ExtReal w = (left + right) * 0.5L * r;
    plan.samples[i].weight = w;
    if (w == 0.0L) continue;
    plan.area += w;
  }
  return plan;
}

ErrorFigures ErrorFiguresOver(const ErrorSamplePlan& plan, const RealArray0& e) {
  ExtReal high = ValueAt(plan.samples.front(), e);
  ExtReal low = high;
  // Each sample's error once, for the extremes and then, where it has a
  // weight, for the trapezoids in r dr of e, e^2, cos k e and sin k e: every
  // sample's phase is taken once, which is most of the work. Each sum and
  // each extreme sees its operations in the order of two passes, one for the
  // extremes and one for the sums; of faults, only an overflow can come first
  // from finite errors, in either order.
  const ExtReal area = plan.area;
  ExtReal first = 0.0L, second = 0.0L, re = 0.0L, im = 0.0L;
  for (const ErrorSamplePlan::Sample& s : plan.samples) {
    const ExtReal v = ValueAt(s, e);
    high = std::max(high, v);
    low = std::min(low, v);
    const ExtReal w = s.weight;
    if (w == 0.0L) continue;
    first += w * v;
    second += w * v * v;
    const SinCos phase = PhaseSinCos(kPhasePerMm * v);
    re += w * phase.cos;
    im += w * phase.sin;
  }
  if (area <= 0.0L) return InWaves(high - low, 0.0L, 1.0L);
  const ExtReal mean = first / area;
  const ExtReal variance = std::max(0.0L, second / area - mean * mean);
  const ExtReal strehl = (re * re + im * im) / (area * area);
  return InWaves(high - low, std::sqrt(variance), strehl);
}

ErrorFigures ErrorFiguresOver(const Profile& grid, const RealArray0& e, ExtReal inner,
                              ExtReal outer) {
  return ErrorFiguresOver(PlanErrorSamples(grid, inner, outer), e);
}
