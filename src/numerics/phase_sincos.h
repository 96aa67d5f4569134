// The sine and cosine of a phase of a few radians, reduced to within pi/4 by
// quadrants first: the extended-precision sin and cos of the C library reduce
// any argument beyond pi/4 with a multi-precision routine, which is most of
// their cost, where two multiplications by a split pi/2 do as well for
// arguments this size.
#pragma once

#include "numerics/ext_real.h"

struct SinCos {
  ExtReal sin = 0.0L;
  ExtReal cos = 1.0L;
};

// sin x and cos x for |x| up to kPhaseSinCosReach (to within a few units in
// the last place of the library's own); beyond it the library's.
SinCos PhaseSinCos(ExtReal x);

inline constexpr ExtReal kPhaseSinCosReach = 1.0e5L;
