// Sine and cosine in quadruple precision (GCC's libquadmath, 113-bit
// mantissa), the reference for the extended-precision kernels: far more
// accurate than the results it checks and sharing none of their code. Also
// the distance of a result from it in units in the last place.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/ext_real.h"

__extension__ typedef __float128 Quad;

// Declared here, as quadmath.h sits among GCC's own headers, where clang
// does not look; the library links as -lquadmath with either compiler.
extern "C" Quad cosq(Quad) noexcept;
extern "C" Quad sinq(Quad) noexcept;
extern "C" Quad floorq(Quad) noexcept;

// 2 pi to 113 bits: the long double nearest to 2 pi and what it misses by.
inline Quad QuadTwoPi() {
  constexpr ExtReal kHigh = 2.0L * std::numbers::pi_v<ExtReal>;
  constexpr ExtReal kLow = -1.00331152253366640471146541607e-19L;
  return Quad(kHigh) + Quad(kLow);
}

// cos 2 pi d. The nearest whole number k of quarter waves is taken off d in
// quadruple precision, which is exact (the rest, at most an eighth, is a
// multiple of d's unit in the last place and no larger than d), and the
// quarter turns by the identities cos(x + k pi/2) = cos x, -sin x, -cos x,
// sin x: so the reference keeps its 113 bits relative to the result right
// next to the zeros (where the rounding of 2 pi d alone would leave 1e-34 of
// a result of 1e-20) and for a million waves as for one.
inline Quad QuadCosOfWaves(ExtReal d) {
  const Quad w = Quad(d) * Quad(4.0L);
  const Quad k = floorq(w + Quad(0.5L));
  const Quad x = QuadTwoPi() * ((w - k) / Quad(4.0L));
  const Quad turns = k - Quad(4.0L) * floorq(k / Quad(4.0L));
  switch (static_cast<int>(turns)) {
    case 1:
      return -sinq(x);
    case 2:
      return -cosq(x);
    case 3:
      return sinq(x);
    default:
      return cosq(x);
  }
}

// |got - want| in units in the last place of a long double of want's size
// (the unit of the smallest normal below it).
inline ExtReal UlpsFrom(ExtReal got, Quad want) {
  const ExtReal size = std::fabs(static_cast<ExtReal>(want));
  const int e = size > 0.0L ? std::ilogb(size) : -16382;
  const ExtReal ulp = std::ldexp(1.0L, std::max(e, -16382) - 63);
  const Quad diff = Quad(got) - want;
  return static_cast<ExtReal>(diff < 0 ? -diff : diff) / ulp;
}
