// The walk along the J0 knots against BesselJ0 itself: the same bits for every
// argument of every far-field radius on many grids, on and beside every knot,
// at random and in any order, and outside the tables' range.
#include "numerics/bessel_j0_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numerics/bessel.h"
#include "numerics/workspace.h"

namespace {

// The 80 bits of an ExtReal (sign, exponent, 64-bit significand); the padding
// bytes around them hold nothing.
bool SameBits(ExtReal a, ExtReal b) { return std::memcmp(&a, &b, 10) == 0; }

class BesselJ0WalkTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }

  // Walks the arguments in the order given and compares each value with
  // BesselJ0 at the same argument; counts the mismatches and reports the first.
  static testing::AssertionResult WalkMatches(const std::vector<ExtReal>& arguments) {
    NumericsWorkspace walkWs;
    NumericsWorkspace generalWs;
    BesselJ0Walk j0(walkWs);
    int mismatches = 0;
    testing::Message first;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
      const ExtReal x = arguments[n];
      const ExtReal walked = j0(x);
      const ExtReal general = BesselJ0(generalWs, x);
      if (SameBits(walked, general)) continue;
      if (mismatches++ == 0) {
        first << "argument " << n << ", x = " << std::hexfloat << x << ": walk " << walked
              << ", BesselJ0 " << general;
      }
    }
    if (mismatches == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << mismatches << " of " << arguments.size() << " differ; first at " << first;
  }
};

// The far field's arguments y_i (v / a) at v = k 0.1 on the grid b, b + 1,
// ..., a, for one k: non-decreasing along the grid, up to just above 19.6.
std::vector<ExtReal> StepArguments(ExtReal b, ExtReal a, int k) {
  const ExtReal scale = ExtReal(k) * 0.1L / a;
  std::vector<ExtReal> x;
  ExtReal y = b;
  for (; y < a; y = y + 1.0L) x.push_back(y * scale);
  x.push_back(a * scale);
  return x;
}

TEST_F(BesselJ0WalkTest, GivesBesselJ0BitForBitAtEveryFarFieldArgument) {
  struct Grid {
    ExtReal b;
    ExtReal a;
  };
  // Mirrors from 1 mm to the largest grid, with and without a hole, whole and
  // fractional radii.
  const Grid grids[] = {{0.0L, 0.5L},     {0.0L, 3.5L},   {0.0L, 50.0L},  {12.5L, 101.6L},
                        {30.0L, 100.0L},  {0.0L, 127.0L}, {0.0L, 500.0L}, {150.0L, 500.0L},
                        {0.0L, 1234.56L}, {0.0L, 2500.0L}};
  for (const Grid& g : grids) {
    for (int k = 1; k <= 196; ++k) {
      EXPECT_TRUE(WalkMatches(StepArguments(g.b, g.a, k)))
          << "b = " << double(g.b) << ", a = " << double(g.a) << ", k = " << k;
    }
  }
}

TEST_F(BesselJ0WalkTest, GivesBesselJ0BitForBitOnAndBesideEveryKnot) {
  // A knot belongs to the interval on its right; the numbers next to it on
  // either side are where a wrong interval would show first.
  std::vector<ExtReal> x;
  constexpr ExtReal kInf = std::numeric_limits<ExtReal>::infinity();
  for (int knot = 0; knot <= 20; ++knot) {
    const ExtReal t = ExtReal(knot);
    x.push_back(std::nextafter(t, -kInf));
    x.push_back(t);
    x.push_back(std::nextafter(t, kInf));
  }
  std::sort(x.begin(), x.end());
  EXPECT_TRUE(WalkMatches(x));
  // A dense sweep of [0, 20) in steps of 1/1024, exact in binary.
  std::vector<ExtReal> sweep;
  for (int n = 0; n < 20 * 1024; ++n) sweep.push_back(ExtReal(n) / 1024.0L);
  EXPECT_TRUE(WalkMatches(sweep));
}

TEST_F(BesselJ0WalkTest, GivesBesselJ0BitForBitAtRandomArgumentsInAnyOrder) {
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<long double> uniform(0.0L, 20.0L);
  std::vector<ExtReal> x(20000);
  for (ExtReal& value : x) value = uniform(random);
  // Out of order the walk starts again whenever an argument falls back.
  EXPECT_TRUE(WalkMatches(x));
  std::sort(x.begin(), x.end());
  EXPECT_TRUE(WalkMatches(x));
  std::reverse(x.begin(), x.end());
  EXPECT_TRUE(WalkMatches(x));
}

TEST_F(BesselJ0WalkTest, LeavesArgumentsOutsideTheTablesToBesselJ0) {
  constexpr ExtReal kInf = std::numeric_limits<ExtReal>::infinity();
  constexpr ExtReal kMin = std::numeric_limits<ExtReal>::denorm_min();
  // Negative zero is inside; the rest are below 0, at or beyond 20, or NaN,
  // interleaved with arguments inside so that the walk must pick up again.
  const std::vector<ExtReal> x = {-0.0L, 0.0L,  kMin,  -kMin, 3.25L, -1.0L,    7.5L,
                                  20.0L, 7.75L, 25.0L, kInf,  -kInf, 19.9999L, std::nanl(""),
                                  19.5L, 0.0L,  1e30L, 0.5L,  -0.0L, 1e-4000L, -1e-4000L};
  EXPECT_TRUE(WalkMatches(x));
}

TEST_F(BesselJ0WalkTest, TablesOfAnotherLayoutGetBesselJ0Throughout) {
  // One interior knot moved: the walk's shortcut would no longer be the
  // spline, so every value must come from the general evaluation.
  const BesselTables saved = besselTables;
  besselTables.t[12] = besselTables.t[12] + 0.5L;
  std::vector<ExtReal> x;
  for (int n = 0; n < 20 * 64; ++n) x.push_back(ExtReal(n) / 64.0L);
  const testing::AssertionResult matches = WalkMatches(x);
  besselTables = saved;
  EXPECT_TRUE(matches);
}

}  // namespace
