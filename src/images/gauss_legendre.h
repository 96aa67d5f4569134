// Gauss-Legendre quadrature on [-1, 1]: the n-point rule that integrates every
// polynomial up to degree 2n - 1 exactly, for the two-dimensional integrals of
// the images (the pupil's autocorrelation, the star test's radial integral).
#pragma once

#include <vector>

#include "numerics/ext_real.h"

struct GaussLegendreRule {
  std::vector<ExtReal> nodes;    // ascending, in (-1, 1)
  std::vector<ExtReal> weights;  // positive, summing to 2
};

// The n-point rule (n >= 1), its nodes found by Newton's method on the
// Legendre polynomial P_n from Chebyshev starting values, to the last bits of
// ExtReal.
GaussLegendreRule MakeGaussLegendreRule(int n);
