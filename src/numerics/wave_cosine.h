// The cosine of a phase given in waves, cos 2 pi d, reduced by whole quarter
// waves, which is exact: the extended-precision cos of the C library reduces
// every argument beyond pi/4 with a multi-precision routine, most of its cost,
// and rounds 2 pi d before it starts.
#pragma once

#include "numerics/ext_real.h"

// cos 2 pi d for |d| up to kWaveCosineReach, within about two units in the
// last place of the true value (the rounding of 2 pi r for the remainder r
// is most of it). An odd number of quarter waves gives +0 exactly, a whole
// number of half waves exactly 1 or -1. Beyond the reach, and for NaN and
// infinities, the library's cos(2 pi d), with its result and its
// floating-point exceptions (invalid operation for an infinity).
ExtReal WaveCosine(ExtReal d);

// Up to 2^40 waves the remainder d - q/4, q the nearest whole number of
// quarter waves, is exact in the 64-bit mantissa: d's unit in the last place
// is then at most 2^-23, so q/4 is a multiple of it, and so is the remainder,
// which is no larger than |d|. The phase differences of a mirror are a few
// waves.
inline constexpr ExtReal kWaveCosineReach = 0x1p40L;
