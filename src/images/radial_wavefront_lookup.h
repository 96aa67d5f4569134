// Reading a radial wavefront at many radii without a binary search for each:
// the sample interval guessed from the spacing of the first samples and
// corrected by stepping, with the same interpolation as RadialWavefront::At.
#pragma once

#include <cstddef>

#include "images/radial_wavefront.h"
#include "numerics/ext_real.h"

// Reads `wavefront` (which must outlive the lookup and stay unchanged) bit for
// bit as wavefront.At(t) does, for every t that At reads: the same interval
// (the last sample at or below t and the next one) and the same arithmetic on
// it. On the radial grids of a reduction, whose samples lie 1 mm apart but for
// a shorter last step, the guess is the interval itself or its neighbour;
// samples spaced otherwise cost only more steps. A NaN radius reads as NaN.
// Allocates nothing and keeps no state between reads, so threads may share it.
class RadialWavefrontLookup {
 public:
  explicit RadialWavefrontLookup(const RadialWavefront& wavefront);

  ExtReal At(ExtReal t) const;

 private:
  const RadialWavefront& w_;
  ExtReal perSample_ = 0.0L;  // 1 / (rho[1] - rho[0]), 0 if that is not positive
  std::size_t lastLo_ = 0;    // the last interval's lower sample, n - 2
};
