// The sine and cosine of a phase of a few radians, reduced to within pi/4 by
// quadrants first and evaluated there by the octant kernels: the
// extended-precision sin and cos of the C library reduce any argument beyond
// pi/4 with a multi-precision routine, which is most of their cost, where two
// multiplications by a split pi/2 do as well for arguments this size.
#pragma once

#include "numerics/ext_real.h"

struct SinCos {
  ExtReal sin = 0.0L;
  ExtReal cos = 1.0L;
};

// sin x and cos x for |x| up to kPhaseSinCosReach, each within about a unit
// of 2^-64 of the true value (an absolute bound: next to a zero the
// reduction's own rounding is larger than the result's unit); beyond it, and
// for NaN and infinities, the library's, with its exceptions.
SinCos PhaseSinCos(ExtReal x);

inline constexpr ExtReal kPhaseSinCosReach = 1.0e5L;
