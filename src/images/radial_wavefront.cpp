// Sampling and reading the radial wavefront error.
#include "images/radial_wavefront.h"

#include <algorithm>
#include <cmath>

ExtReal RadialWavefront::At(ExtReal t) const {
  if (rho.empty()) return 0.0L;
  // No interval holds a NaN: the search would end past the last sample.
  if (std::isnan(t)) return t;
  if (t <= rho.front()) return waves.front();
  if (t >= rho.back()) return waves.back();
  const std::size_t hi = std::size_t(std::upper_bound(rho.begin(), rho.end(), t) - rho.begin());
  const std::size_t lo = hi - 1;
  const ExtReal f = (t - rho[lo]) / (rho[hi] - rho[lo]);
  return waves[lo] + (waves[hi] - waves[lo]) * f;
}

ExtReal RadialWavefront::PeakToValley() const {
  if (waves.empty()) return 0.0L;
  const auto [lo, hi] = std::minmax_element(waves.begin(), waves.end());
  return *hi - *lo;
}

RadialWavefront WavefrontOfSurfaceError(const std::vector<ExtReal>& r,
                                        const std::vector<ExtReal>& errorMm, ExtReal wavelengthMm) {
  RadialWavefront w;
  const ExtReal a = r.back();
  for (std::size_t i = 0; i < r.size() && i < errorMm.size(); ++i) {
    w.rho.push_back(r[i] / a);
    w.waves.push_back(2.0L * errorMm[i] / wavelengthMm);
  }
  w.rho.back() = 1.0L;
  return w;
}

// WavefrontOfSurfaceError on the grid's samples 0 .. last with its very
// operations, written straight into the wavefront: each confidence trial forms
// one, and copying the grid out first cost as much as the arithmetic.
RadialWavefront WavefrontOfGrid(const RealArray0& r, const RealArray0& errorMm, int last,
                                ExtReal wavelengthMm) {
  RadialWavefront w;
  const auto count = std::size_t(last) + 1;
  w.rho.resize(count);
  w.waves.resize(count);
  const ExtReal a = r[last];
  for (int i = 0; i <= last; ++i) {
    w.rho[std::size_t(i)] = r[i] / a;
    w.waves[std::size_t(i)] = 2.0L * errorMm[i] / wavelengthMm;
  }
  w.rho.back() = 1.0L;
  return w;
}

RadialWavefront PerfectWavefront(ExtReal epsilon) { return {{epsilon, 1.0L}, {0.0L, 0.0L}}; }
