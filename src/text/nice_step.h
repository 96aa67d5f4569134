// Grid steps for the axes of the deviation plot: 0.2, 0.5, 1 or 2 times a
// power of ten, chosen so that an axis of a given range holds between 3 and 7
// whole steps.
#pragma once

#include "numerics/ext_real.h"

// The step for an axis spanning `range` (> 0). With L = log10(range) and f its
// fractional part in [0, 1) (also for negative L), the factor is 0.2 for
// f < 0.18, 0.5 for f < 0.48, 1 for f < 0.78 and 2 otherwise (f equal to a
// threshold takes the next factor); the step is factor * exp(n * ln 10) with
// n = Int(L - f), i.e. factor * 10^floor(L). The power of ten is that of the
// x86-64 GNU C library's exp for |n| <= 24 on every platform (a table), std::exp
// beyond; it may differ from the exact power in the last bits, and a range that is
// an exact power of ten may come out as 0.2 * 10^k or as 2 * 10^(k-1): the
// same step either way. The range must be positive: the caller treats a range
// of 0 itself, as the logarithm of 0 would trap. Reads and writes no state.
ExtReal NiceStep(ExtReal range);
