// P-V, RMS and Strehl ratio of a surface error over part of the grid.
#include "optics/error_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/optical_units.h"
#include "numerics/linear_interpolation.h"
#include "numerics/phase_sincos.h"

namespace {

// The samples (r, e) of the grid over [inner, outer]: the error linear
// between grid samples at the two ends, the grid's own samples between.
std::vector<std::pair<ExtReal, ExtReal>> SamplesOver(const Profile& grid, const RealArray0& e,
                                                     ExtReal inner, ExtReal outer) {
  const int last = grid.profileLast;
  auto at = [&](ExtReal r) {
    return LinearAt(
        std::size_t(last) + 1, [&](std::size_t i) { return grid.profileR[int(i)]; },
        [&](std::size_t i) { return e[int(i)]; }, r);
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

}  // namespace

ErrorFigures InWaves(ExtReal pvMm, ExtReal rmsMm, ExtReal strehl) {
  return {pvMm * kNanometresPerMm, rmsMm * kNanometresPerMm, pvMm / kHalfWaveMm,
          rmsMm / kHalfWaveMm, strehl};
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
  // Trapezoids in r dr of e, e^2, cos k e and sin k e, summed sample by
  // sample with each sample's weight (half the widths on its two sides, times
  // r): every sample's phase is taken once, which is most of the work.
  ExtReal area = 0.0L, first = 0.0L, second = 0.0L, re = 0.0L, im = 0.0L;
  const std::size_t n = samples.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto [r, v] = samples[i];
    const ExtReal left = i > 0 ? r - samples[i - 1].first : 0.0L;
    const ExtReal right = i + 1 < n ? samples[i + 1].first - r : 0.0L;
    const ExtReal w = (left + right) * 0.5L * r;
    if (w == 0.0L) continue;
    area += w;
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
