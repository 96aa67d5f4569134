// The record's surface error as the wavefront the MTF integrates.
#include "results/mtf_results.h"

#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "model/optical_units.h"

namespace {

constexpr ExtReal kMtfStep = 0.02L;

}  // namespace

RunMtf MtfAgainst(const Profile& grid, const Evaluation& against) {
  RunMtf mtf;
  // A last index of 0 means a single sample, with no interval to integrate over; the curve stays
  // empty and both losses 0.
  if (grid.profileLast < 1) return mtf;
  const RadialWavefront w =
      WavefrontOfGrid(grid.profileR, against.surfaceError, grid.profileLast, kWavelengthMm);
  mtf.curve = MtfCurve(w, kMtfStep);
  // Taken from the same wavefront as the curve, so the two agree on the reference.
  const ContrastLosses losses = QuotedContrastLosses(w);
  mtf.contrastLoss02 = losses.s02;
  mtf.contrastLoss05 = losses.s05;
  return mtf;
}
