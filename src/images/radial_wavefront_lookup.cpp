// The interval of a radius from the samples' first spacing, then corrected.
#include "images/radial_wavefront_lookup.h"

RadialWavefrontLookup::RadialWavefrontLookup(const RadialWavefront& wavefront) : w_(wavefront) {
  const std::size_t n = w_.rho.size();
  if (n >= 2 && w_.rho[1] > w_.rho[0]) perSample_ = 1.0L / (w_.rho[1] - w_.rho[0]);
  lastLo_ = n >= 2 ? n - 2 : 0;
}

// Inside the samples, rho.front() < t < rho.back(), At takes hi as the first
// sample above t (upper_bound) and lo = hi - 1: the last sample at or below t.
// The guess is clamped to the intervals 0 .. n - 2 and then moved down while
// its sample lies above t (it stops at 0, whose sample lies below t) and up
// while the next sample is still at or below t (it stops before n - 1, whose
// sample lies above t), which leaves that same lo.
ExtReal RadialWavefrontLookup::At(ExtReal t) const {
  const auto& rho = w_.rho;
  const auto& waves = w_.waves;
  if (rho.empty()) return 0.0L;
  if (t <= rho.front()) return waves.front();
  if (t >= rho.back()) return waves.back();
  if (!(t > rho.front() && t < rho.back())) return t;  // NaN
  std::size_t lo = 0;
  const ExtReal guess = (t - rho.front()) * perSample_;
  if (guess >= ExtReal(lastLo_)) {
    lo = lastLo_;
  } else if (guess > 0.0L) {
    lo = std::size_t(guess);
  }
  while (lo > 0 && rho[lo] > t) --lo;
  while (rho[lo + 1] <= t) ++lo;
  const std::size_t hi = lo + 1;
  const ExtReal f = (t - rho[lo]) / (rho[hi] - rho[lo]);
  return waves[lo] + (waves[hi] - waves[lo]) * f;
}
