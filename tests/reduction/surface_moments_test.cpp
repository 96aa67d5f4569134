// The six moments' step of a march against StepMoment, the Runge-Kutta
// step's own operations on each moment: the same bits, zero's sign and NaN
// included, for the steps a march takes and for values of any size.
#include "reduction/surface_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/reduction_figures.h"

namespace {

// Runs one step of the moment integration two ways from the same start values and compares the
// results bit for bit. A case holds the step's two ends, four stage heights and the six starting
// moments. One path makes a StepMoment call per component with radii formed here, the other a
// single StepMoments call that gets only the two ends. Hand-picked edge cases come first, then a
// repeatable random sweep, both through the same comparison.
struct MomentCase {
  const char* name;
  ExtReal x;
  ExtReal xEnd;
  ExtReal z[4];
  ExtReal y[6];  // components 2..7
};

// The moments through StepMoment<2..7> with the radii MomentRadiusOf forms.
FixedArray<ExtReal, 8> ByComponent(const MomentCase& c) {
  const ExtReal h = c.xEnd - c.x;
  const ExtReal xm = h * 0.5L + c.x;
  // Stages two and three share the midpoint radius but have their own heights, z[1] and z[2]. For
  // the step from 203 to 203.2, h is about 0.2 and the midpoint about 203.1.
  const MomentRadius radius[4] = {MomentRadiusOf(c.x), MomentRadiusOf(xm), MomentRadiusOf(xm),
                                  MomentRadiusOf(c.xEnd)};
  FixedArray<ExtReal, 8> y;
  y.fill(0.0L);
  for (int i = 2; i <= 7; ++i) y[i] = c.y[i - 2];
  StepMoment<2>(c.z, radius, h, y, y);
  StepMoment<3>(c.z, radius, h, y, y);
  StepMoment<4>(c.z, radius, h, y, y);
  StepMoment<5>(c.z, radius, h, y, y);
  StepMoment<6>(c.z, radius, h, y, y);
  StepMoment<7>(c.z, radius, h, y, y);
  return y;
}

testing::AssertionResult SameAsByComponent(const MomentCase& c) {
  FixedArray<ExtReal, 8> y;
  y.fill(0.0L);
  for (int i = 2; i <= 7; ++i) y[i] = c.y[i - 2];
  // Where the march keeps them: x and xEnd are read in place.
  const ExtReal x = c.x;
  const ExtReal xEnd = c.xEnd;
  StepMoments(c.z, x, xEnd, y);
  const FixedArray<ExtReal, 8> expected = ByComponent(c);
  // Components 1 and 8 start at zero on both sides and are no moments, so including them also
  // catches a write outside 2..7.
  for (int i = 1; i <= 8; ++i) {
    // Plain == would accept -0 for +0 and reject a NaN that matches.
    if (!SameBits(y[i], expected[i])) {
      return testing::AssertionFailure() << c.name << ": component " << i << " is " << double(y[i])
                                         << ", not " << double(expected[i]);
    }
  }
  return testing::AssertionSuccess();
}

constexpr ExtReal kNaN = std::numeric_limits<ExtReal>::quiet_NaN();
constexpr ExtReal kInf = std::numeric_limits<ExtReal>::infinity();

// Plain TEST, without the fixture's flag checks, because some cases overflow: 1e4000 squared is
// far beyond the extended range of about 1.2e4932.
TEST(SurfaceMoments, StepsEachMomentWithTheBitsOfItsOwnStep) {
  const MomentCase cases[] = {
      {"whole step", 12.0L, 13.0L, {-0.0125L, -0.01302L, -0.01303L, -0.0136L}, {1, 2, 3, 4, 5, 6}},
      {"first step, zero length", 0.0L, 0.0L, {0.0L, 0.0L, 0.0L, 0.0L}, {0, 0, 0, 0, 0, 0}},
      {"zero length at -0", -0.0L, -0.0L, {-0.0L, -0.0L, 0.0L, -0.0L}, {-0.0L, 0, -0.0L, 0, 0, 0}},
      {"fractional inner radius",
       25.4L,
       26.4L,
       {1e-4L, 2e-4L, 2.1e-4L, 3e-4L},
       {-1e-3L, 2e-2L, -3e-1L, 4.0L, -5e1L, 6e-9L}},
      {"short last step",
       203.0L,
       203.2L,
       {-2.25L, -2.2511L, -2.2512L, -2.2522L},
       {-4.0e2L, -8.0e4L, -1.6e7L, -3.3e9L, -6.7e11L, 1.0e3L}},
      {"step within the first millimetre",
       0.3L,
       1.3L,
       {0.0L, -1e-5L, -1.1e-5L, -4e-5L},
       {0, 0, 0, 0, 0, 0}},
      {"huge heights overflow",
       1000.0L,
       1001.0L,
       {1e2400L, -1e2460L, 1e2466L, 1e4000L},
       {1, 1, 1, 1, 1, 1}},
      {"tiny heights", 5.0L, 6.0L, {1e-4940L, -1e-4935L, 3e-4900L, 1e-2500L}, {0, 0, 0, 0, 0, 0}},
      {"a height not a number", 7.0L, 8.0L, {1.0L, kNaN, 1.0L, 1.0L}, {1, 2, 3, 4, 5, 6}},
      {"infinite heights", 7.0L, 8.0L, {kInf, -kInf, 1.0L, kInf}, {1, 2, 3, 4, 5, 6}},
  };
  for (const MomentCase& c : cases) EXPECT_TRUE(SameAsByComponent(c));
}

// Values of random sign and size, from 1e-30 to 1e30, over grids with any
// fractional start.
TEST(SurfaceMoments, StepsRandomValuesWithTheBitsOfEachMomentsOwnStep) {
  // Xorshift maps zero to itself, so the seed must be nonzero; being fixed, it makes a failing
  // trial number reproducible.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  auto value = [&next](int decades) {
    const std::uint64_t bits = next();
    // The shift drops the low 11 bits, so the sign taken from bit 0 is independent of the
    // mantissa, which lies in [0, 1).
    const ExtReal mantissa = ExtReal(bits >> 11) / ExtReal(1ULL << 53);
    // With decades = 30 the remainder is 0..60 and the exponent -30..30; with 0 it is always 0.
    const int exponent = int(next() % std::uint64_t(2 * decades + 1)) - decades;
    const ExtReal v = mantissa * std::pow(10.0L, ExtReal(exponent));
    return (bits & 1U) != 0 ? -v : v;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    MomentCase c{"random", 0.0L, 0.0L, {}, {}};
    c.x = std::fabs(value(0)) * 1000.0L;
    // Trials 0, 3, 6 and so on take a step shorter than 1, like a march's last one.
    c.xEnd = c.x + (trial % 3 == 0 ? std::fabs(value(0)) : 1.0L);
    for (ExtReal& z : c.z) z = value(30);
    for (ExtReal& y : c.y) y = value(30);
    ASSERT_TRUE(SameAsByComponent(c)) << "trial " << trial;
  }
}

}  // namespace
