// The sine and cosine on the octants either side of an axis, |x| <= pi/4, by
// minimax polynomials in x^2: what is left of any angle once whole quadrants
// are taken off, evaluated without the C library's argument reduction.
#pragma once

#include <cmath>

#include "numerics/ext_real.h"

// sin x for |x| <= pi/4, within a unit in the last place (0.73 at worst):
// x + x z P(z) with z = x^2, P of degree 6 the minimax fit (Remez exchange
// in 80-digit arithmetic) to (sin x / x - 1) / z weighted by z
// (its own error below 0.04 of a unit). Odd: KernelSin(-x) = -KernelSin(x),
// and the sign of a zero is kept. Outside the octants the error grows
// quickly; the caller reduces first.
inline ExtReal KernelSin(ExtReal x) {
  constexpr ExtReal kS1 = -0.166666666666666666412820147196L;
  constexpr ExtReal kS2 = 0.00833333333333332282815709372129L;
  constexpr ExtReal kS3 = -0.000198412698412551366786105811398L;
  constexpr ExtReal kS4 = 0.00000275573192142270672679687519464L;
  constexpr ExtReal kS5 = -0.0000000250521049213324692592265129418L;
  constexpr ExtReal kS6 = 1.605836789337628484964041963e-10L;
  constexpr ExtReal kS7 = -7.57876178270190694216468118232e-13L;
  // Below 2^-33 the cube's term is under half a unit of x; returning x also
  // keeps -0, which x plus the (positive zero) correction would not.
  if (std::fabs(x) < 0x1p-33L) return x;
  const ExtReal z = x * x;
  const ExtReal p = kS1 + z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * (kS6 + z * kS7)))));
  // The correction, a sixth of x at most, is formed apart and added last, so
  // that x itself carries the result's leading bits unrounded.
  return x + (x * z) * p;
}

// cos x for |x| <= pi/4, within a unit in the last place (0.75 at worst):
// 1 - z/2 + z^2 Q(z) with z = x^2, Q of degree 6 the minimax fit to
// (cos x - 1 + z/2) / z^2 weighted by z^2 (its own error below 0.001 of a
// unit). Even; KernelCos(+-0) = 1.
inline ExtReal KernelCos(ExtReal x) {
  constexpr ExtReal kC2 = 0.0416666666666666666146233422595L;
  constexpr ExtReal kC3 = -0.00138888888888888742064129055825L;
  constexpr ExtReal kC4 = 0.0000248015873015715391505942604708L;
  constexpr ExtReal kC5 = -0.000000275573192153944608842794819243L;
  constexpr ExtReal kC6 = 0.000000002087675437036090167759118131L;
  constexpr ExtReal kC7 = -1.14702937438742078325697753922e-11L;
  constexpr ExtReal kC8 = 4.73813061791510811795716132163e-14L;
  const ExtReal z = x * x;
  const ExtReal q = kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * (kC6 + z * (kC7 + z * kC8)))));
  // 1 - z/2 rounds; its rounding error e is exact (1 is the larger term),
  // and goes in with the small terms, so the result rounds once more only.
  const ExtReal hz = 0.5L * z;
  const ExtReal w = 1.0L - hz;
  const ExtReal e = (1.0L - w) - hz;
  return w + (e + (z * z) * q);
}
