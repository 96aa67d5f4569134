// The record's surface error as the wavefront the MTF integrates.
#include "output/mtf_results.h"

#include "images/mtf.h"
#include "images/radial_wavefront.h"

namespace {

// Turns the record's surface error over its radial grid into one wavefront, from which the MTF
// curve and both contrast losses are taken.
constexpr ExtReal kMtfStep = 0.02L;

}  // namespace

void AttachMtf(RunResults& results, const ReductionState& state) {
  std::vector<ExtReal> r;
  std::vector<ExtReal> e;
  for (int i = 0; i <= state.profileLast; ++i) {
    r.push_back(state.profileR[i]);
    e.push_back(state.surfaceError[i]);
  }
  // Fewer than two samples leave the MTF fields as they were.
  if (r.size() < 2) return;
  const RadialWavefront w = WavefrontOfSurfaceError(r, e, kWavelengthMm);
  results.mtf = MtfCurve(w, kMtfStep);
  results.contrastLoss02 = ContrastLoss(w, 0.2L);
  results.contrastLoss05 = ContrastLoss(w, 0.5L);
}
