// Dot product, length, scaling and normalisation of three-vectors.
#include "numerics/vec3.h"

#include <cmath>

ExtReal VecDot(Vec3 a, Vec3 b) { return a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

void VecCopy(Vec3& dst, Vec3 src) { dst = src; }

void VecScale(Vec3& v, ExtReal s) {
  for (int i = 1; i <= 3; ++i) v[i] = s * v[i];
}

ExtReal VecLength(Vec3 v) { return std::sqrt((v[1] * v[1] + v[2] * v[2]) + v[3] * v[3]); }

void VecSubtract(Vec3& a, Vec3 b) {
  for (int i = 1; i <= 3; ++i) a[i] = a[i] - b[i];
}

void VecNormalize(Vec3& dst, Vec3 src) {
  VecCopy(dst, src);
  const ExtReal length = VecLength(src);
  // Any nonzero length has a finite reciprocal: the smallest one, the root of
  // the smallest subnormal square, is about 6e-2476.
  if (length == 0.0L) return;
  VecScale(dst, 1.0L / length);
}
