// The record's surface error as the wavefront the MTF integrates.
#include "results/mtf_results.h"

#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "model/optical_units.h"

namespace {

constexpr ExtReal kMtfStep = 0.02L;

}  // namespace

RunMtf MtfAgainst(const Profile& grid, const Evaluation& against) {
  std::vector<ExtReal> r;
  std::vector<ExtReal> e;
  for (int i = 0; i <= grid.profileLast; ++i) {
    r.push_back(grid.profileR[i]);
    e.push_back(against.surfaceError[i]);
  }
  RunMtf mtf;
  if (r.size() < 2) return mtf;
  const RadialWavefront w = WavefrontOfSurfaceError(r, e, kWavelengthMm);
  mtf.curve = MtfCurve(w, kMtfStep);
  mtf.contrastLoss02 = ContrastLoss(w, 0.2L);
  mtf.contrastLoss05 = ContrastLoss(w, 0.5L);
  return mtf;
}
