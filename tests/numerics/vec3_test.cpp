// Three-vector operations, with the reflection of a direction at a normal.
#include "numerics/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics_test_support.h"

namespace {

// Checks the vector operations on values that can be worked out by hand and on lengths near the
// bottom of the extended range. V builds a vector counted from 1 and ExpectNear compares by
// component. The operations write into their first argument, which matters where that argument is
// also an input.
constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
constexpr ExtReal kUnitTolerance = 4 * kEps;

Vec3 V(ExtReal a, ExtReal b, ExtReal c) {
  Vec3 v;
  v[1] = a;
  v[2] = b;
  v[3] = c;
  return v;
}

// The tolerance is absolute, and 0 demands exact equality.
void ExpectNear(const Vec3& actual, const Vec3& expected, ExtReal tolerance) {
  for (int i = 1; i <= 3; ++i)
    EXPECT_EXT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(Vec3, LengthAndNormalisationOfA345Vector) {
  EXPECT_EQ(VecLength(V(3, 0, 4)), 5.0L);
  Vec3 unit;
  VecNormalize(unit, V(3, 0, 4));
  ExpectNear(unit, V(0.6L, 0, 0.8L), kUnitTolerance);
  EXPECT_EQ(unit[2], 0.0L);
}

TEST(Vec3, NormalisesInPlace) {
  Vec3 v = V(1, -2, 2);
  // Source and destination are the same vector, so the length, 3 here, must be complete before any
  // component is overwritten.
  VecNormalize(v, v);
  ExpectNear(v, V(1.0L / 3.0L, -2.0L / 3.0L, 2.0L / 3.0L), kUnitTolerance);
  EXPECT_EXT_NEAR(VecLength(v), 1.0L, kUnitTolerance);
}

TEST(Vec3, ReflectsADirectionAtANormal) {
  // 2 (n.d) n - d, formed by a scale and a subtraction.
  Vec3 n = V(1, 0, 0);
  const Vec3 d = V(0.6L, 0.8L, 0);
  // The dot product, 0.6, is evaluated before the scale changes n, giving (1.2, 0, 0); subtracting
  // d then leaves (0.6, -0.8, 0).
  VecScale(n, 2.0L * VecDot(n, d));
  VecSubtract(n, d);
  ExpectNear(n, V(0.6L, -0.8L, 0), kUnitTolerance);
}

TEST(Vec3, SumsTheDotProductLeftToRight) {
  // 1 + 2^70 rounds to 2^70 before -2^70 is added; any other order keeps the 1.
  const ExtReal big = std::ldexp(1.0L, 70);
  EXPECT_EQ(VecDot(V(1, big, -big), V(1, 1, 1)), 0.0L);
  EXPECT_EQ(VecDot(V(1, 2, 3), V(4, -5, 6)), 12.0L);
}

TEST(Vec3, CopiesScalesAndSubtractsComponentwise) {
  Vec3 v;
  VecCopy(v, V(1, 2, 3));
  EXPECT_EQ(v[1], 1.0L);
  EXPECT_EQ(v[2], 2.0L);
  EXPECT_EQ(v[3], 3.0L);
  VecScale(v, -0.5L);
  ExpectNear(v, V(-0.5L, -1, -1.5L), 0.0L);
  VecSubtract(v, V(0.5L, 1, -1.5L));
  ExpectNear(v, V(-1, -2, 0), 0.0L);
}

TEST(Vec3, LeavesAVectorWithoutLengthAsItIsWithoutATrap) {
  struct ShortCase {
    const char* what;
    Vec3 v;
  };
  const ShortCase cases[] = {
      {"zero vector", V(0, 0, 0)},
      {"squared length below the smallest subnormal", V(1e-2480L, 0, -1e-2480L)},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with 7 so that the checks prove the source was copied and dst not merely left alone.
    Vec3 dst = V(7, 7, 7);
    // The squares underflow to zero, which is not among the flags counted; dividing by the zero
    // length would be.
    EXPECT_EQ(RaisedTrappingExceptions([&] { VecNormalize(dst, c.v); }), 0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(dst[i], c.v[i]) << "component " << i;
  }
}

TEST(Vec3, NormalisesTheShortestVectorWithANonzeroLengthWithoutOverflow) {
  Vec3 dst;
  // The reciprocal of the length, 1e2470, is representable in the extended format, but that of the
  // squared length, 1e4940, would overflow.
  EXPECT_EQ(RaisedTrappingExceptions([&] { VecNormalize(dst, V(0, 1e-2470L, 0)); }), 0);
  // The squared length is subnormal, so only a few digits survive.
  EXPECT_EXT_NEAR(dst[2], 1.0L, 1e-3L);
}

}  // namespace
