// The sine and cosine of a phase of a few radians, reduced to within pi/4 by
// quadrants first and evaluated there by the octant kernels: the
// extended-precision sin and cos of the C library reduce any argument beyond
// pi/4 with a multi-precision routine, which is most of their cost, where two
// multiplications by a split pi/2 do as well for arguments this size. Inline,
// as the surface pass and the error figures call it at every sample: the call
// and the return of its two values through memory were a quarter of its cost.
#pragma once

#include <cmath>

#include "numerics/ext_real.h"
#include "numerics/sincos_kernels.h"

struct SinCos {
  ExtReal sin = 0.0L;
  ExtReal cos = 1.0L;
};

inline constexpr ExtReal kPhaseSinCosReach = 1.0e5L;

// sin x and cos x for |x| up to kPhaseSinCosReach, each within about a unit
// of 2^-64 of the true value (an absolute bound: next to a zero the
// reduction's own rounding is larger than the result's unit); beyond it, and
// for NaN and infinities, the library's, with its exceptions.
inline SinCos PhaseSinCos(ExtReal x) {
  // Cody and Waite's split of pi/2 = kHigh + kLow: kHigh has 33 significant
  // bits, so n kHigh is exact for every quadrant count n below 2^31 and
  // x - n kHigh loses nothing.
  constexpr ExtReal kHigh = 0x1.921fb544p+0L;
  constexpr ExtReal kLow = 6.0771005065061926014751442e-11L;
  constexpr ExtReal kTwoOverPi = 0.63661977236758134307553505349005745L;
  // The quiet comparison: a NaN goes on to the library as it is, raising
  // nothing, where <= would raise invalid operation (a trap in the program).
  if (!std::islessequal(std::fabs(x), kPhaseSinCosReach)) return {std::sin(x), std::cos(x)};
  // The nearest quadrant count by a truncating conversion of t + 1/2 or
  // t - 1/2, cheaper than the library's rounding functions.
  const ExtReal t = x * kTwoOverPi;
  const auto quadrants = static_cast<long long>(t < 0.0L ? t - 0.5L : t + 0.5L);
  const auto n = ExtReal(quadrants);
  const ExtReal y = (x - n * kHigh) - n * kLow;
  // |y| is pi/4 at most, give or take the rounding of t.
  const ExtReal s = KernelSin(y);
  const ExtReal c = KernelCos(y);
  switch (quadrants & 3) {
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    case 3:
      return {-c, s};
    default:
      return {s, c};
  }
}
