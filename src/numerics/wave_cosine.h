// The cosine of a phase given in waves, cos 2 pi d, reduced by whole quarter
// waves, which is exact: the extended-precision cos of the C library reduces
// every argument beyond pi/4 with a multi-precision routine, most of its cost,
// and rounds 2 pi d before it starts. Inline, as the transfers call it at
// every node and the call would be a quarter of its cost.
#pragma once

#include <cassert>
#include <cmath>
#include <numbers>

#include "numerics/ext_real.h"
#include "numerics/sincos_kernels.h"

// Up to 2^40 waves the remainder d - q/4, q the nearest whole number of
// quarter waves, is exact in the 64-bit mantissa: d's unit in the last place
// is then at most 2^-23, so q/4 is a multiple of it, and so is the remainder,
// which is no larger than |d|. The rounding below holds further (4 d below
// 2^62, q exact as a double below 2^53): 2^40 is a margin inside both. The
// phase differences of a mirror are a few waves.
inline constexpr ExtReal kWaveCosineReach = 0x1p40L;

// cos (pi/2) t for t = 4 d, a phase counted in quarter waves, d within the
// reach (|t| up to 4 kWaveCosineReach, not NaN): WaveCosine(d) to the bit.
// For sums that form 4 d directly from samples taken four times, which spares
// the product on the path to the kernels.
inline ExtReal QuarterWaveCosine(ExtReal t) {
  // Beyond the reach the rounding to whole quarter waves fails without a
  // sign; callers bound their operands first.
  assert(std::islessequal(std::fabs(t), 4.0L * kWaveCosineReach));
  constexpr ExtReal kQuarterTurn = 2.0L * std::numbers::pi_v<ExtReal> / 4.0L;
  // Added to and taken from a number below 2^62 in size, it leaves that
  // number rounded to a whole one: the sum lies in [2^63, 2^64), where the
  // unit in the last place is 1.
  constexpr ExtReal kWhole = 0x1.8p63L;
  // q = 4 d to the nearest whole number and the remainder r = d - q/4 in
  // [-1/8, 1/8] as t - q = 4 r; every step is exact (the rounding sum, the
  // difference of two numbers within a half of each other). The angle 2 pi r
  // is then (2 pi / 4)(4 r): the same product of the same exact numbers as
  // 2 pi times d - q/4, so the same rounding for every d, with one operation
  // fewer on the path to the kernels.
  const ExtReal q = (t + kWhole) - kWhole;
  const ExtReal x = kQuarterTurn * (t - q);
  // q is below 2^42, exact as a double, whose conversion to an integer is
  // one instruction where the extended one changes the rounding mode twice.
  switch (static_cast<long long>(static_cast<double>(q)) & 3) {
    case 1:
      // cos(pi/2 + x) = -sin x; from 0, so that r = 0 gives +0.
      return 0.0L - KernelSin(x);
    case 2:
      return -KernelCos(x);
    case 3:
      return KernelSin(x);
    default:
      return KernelCos(x);
  }
}

// WaveCosine(d) for a d already known to lie within the reach, not NaN: the
// same reduction and kernels without the test of d's size, for sums whose
// operands are bounded as a whole before they start. 4 d is exact.
inline ExtReal WaveCosineWithinReach(ExtReal d) { return QuarterWaveCosine(4.0L * d); }

// cos 2 pi d for |d| up to kWaveCosineReach, within two units in the last
// place of the true value (1.8 at worst; the rounding of 2 pi r for the
// remainder r is half a unit of it). An odd number of quarter waves gives +0
// exactly, a whole number of half waves exactly 1 or -1. Beyond the reach,
// and for NaN and infinities, the library's cos(2 pi d), with its result and
// its floating-point exceptions (invalid operation for an infinity).
inline ExtReal WaveCosine(ExtReal d) {
  constexpr ExtReal kTwoPi = 2.0L * std::numbers::pi_v<ExtReal>;
  // The quiet comparison: a NaN goes on to the library as it is, raising
  // nothing, where <= would raise invalid operation (a trap in the program).
  if (!std::islessequal(std::fabs(d), kWaveCosineReach)) return std::cos(kTwoPi * d);
  return WaveCosineWithinReach(d);
}
