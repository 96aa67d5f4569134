// The wavefront error of a rotationally symmetric mirror over its annular
// pupil, in waves, as a function of the normalised pupil radius rho = r / a:
// what the MTF and the star test integrate.
#pragma once

#include <vector>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

struct RadialWavefront {
  std::vector<ExtReal> rho;    // increasing, rho.front() = epsilon (b / a), rho.back() = 1
  std::vector<ExtReal> waves;  // the wavefront error at each rho, waves

  // The obstruction ratio, rho's first sample; 0 for an empty wavefront.
  ExtReal Obstruction() const { return rho.empty() ? 0.0L : rho.front(); }

  // The error at t, linear between the samples, the end sample's value
  // outside them; 0 for an empty wavefront, NaN at a NaN. Costs a binary search.
  ExtReal At(ExtReal t) const;

  // The largest minus the smallest sample, waves.
  ExtReal PeakToValley() const;
};

// The wavefront of a surface error e (mm) sampled at the radii r (mm,
// increasing, from the inner radius b to the outer radius a = r.back()):
// reflection doubles the error, so W = 2 e / lambda. r and errorMm have the
// same length, at least 2.
RadialWavefront WavefrontOfSurfaceError(const std::vector<ExtReal>& r,
                                        const std::vector<ExtReal>& errorMm, ExtReal wavelengthMm);

// The same for a surface error on a radial grid, r[0..last] and errorMm[0..last]
// (last >= 1), as a reduction holds them.
RadialWavefront WavefrontOfGrid(const RealArray0& r, const RealArray0& errorMm, int last,
                                ExtReal wavelengthMm);

// A perfect wavefront (0 everywhere) over the annulus epsilon .. 1.
RadialWavefront PerfectWavefront(ExtReal epsilon);
