// Whether two extended numbers are the same bits: the comparison of results
// that must not change at all, where == would take -0 for +0 and never a NaN
// for itself.
#pragma once

#include <cstring>

#include "numerics/ext_real.h"

// The 64 significand bits, sign and exponent of x: equal exactly when the two
// numbers are the same bits, so +0 and -0 differ and a NaN equals itself.
inline bool SameBits(ExtReal a, ExtReal b) {
  static_assert(sizeof(ExtReal) >= 10);
  return std::memcmp(&a, &b, 10) == 0;
}
