// The order-2 walk along a spline's knots against EvaluateSpline itself: the
// same bits rising, falling and at random, on and beside every knot, on
// repeated knots, outside the knots and at NaN, and for knot sequences the
// walk does not take on.
#include "numerics/spline_order2_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numerics/bspline.h"
#include "numerics/indexed_array.h"

namespace {

// The 80 bits of an ExtReal (sign, exponent, 64-bit significand).
bool SameBits(ExtReal a, ExtReal b) { return std::memcmp(&a, &b, 10) == 0; }

struct Spline {
  const char* name;
  std::vector<ExtReal> knots;  // t[1..n]
  std::int16_t order;
};

// The reading fit's layout: two knots at -1, the zones' abscissae, and two
// at the end; some repeated, one interval of zero length inside.
std::vector<Spline> Splines() {
  return {
      {"reading fit", {-1.0L, -1.0L, 10.0L, 20.2L, 30.4L, 40.6L, 501.0L, 501.0L}, 2},
      {"repeated inner knot", {-1.0L, -1.0L, 3.0L, 3.0L, 7.5L, 9.0L, 9.0L}, 2},
      {"three knots", {0.0L, 1.0L, 2.0L}, 2},
      {"knots out of order", {0.0L, 5.0L, 3.0L, 8.0L, 8.0L}, 2},
      {"order 3", {0.0L, 0.0L, 0.0L, 1.0L, 2.0L, 3.0L, 3.0L, 3.0L}, 3},
  };
}

// Abscissae on, just beside and between every knot, and outside the knots.
std::vector<ExtReal> Abscissae(const std::vector<ExtReal>& knots) {
  std::vector<ExtReal> x;
  for (std::size_t i = 0; i < knots.size(); ++i) {
    const ExtReal t = knots[i];
    x.push_back(std::nextafter(t, -std::numeric_limits<ExtReal>::infinity()));
    x.push_back(t);
    x.push_back(std::nextafter(t, std::numeric_limits<ExtReal>::infinity()));
    if (i + 1 < knots.size()) x.push_back((t + knots[i + 1]) / 2.0L);
  }
  x.push_back(knots.front() - 7.0L);
  x.push_back(knots.back() + 7.0L);
  std::sort(x.begin(), x.end());
  return x;
}

testing::AssertionResult WalkMatches(const Spline& s, const std::vector<ExtReal>& xs) {
  RealArray1 t;
  t.assign(int(s.knots.size()));
  for (int i = 1; i <= t.size(); ++i) t[i] = s.knots[std::size_t(i - 1)];
  const int nCoef = t.size() - s.order;
  RealArray1 c;
  c.assign(nCoef);
  // Coefficients that are not in proportion, so that a wrong basis shows.
  for (int j = 1; j <= nCoef; ++j) c[j] = ExtReal(j * j) / 7.0L - 1.0L;
  NumericsWorkspace walkWs;
  NumericsWorkspace generalWs;
  SplineOrder2Walk walk(walkWs, t.view(), std::int16_t(t.size()), s.order, c.view());
  int mismatches = 0;
  testing::Message first;
  for (const ExtReal x : xs) {
    const ExtReal walked = walk(x);
    const ExtReal general =
        EvaluateSpline(generalWs, t.view(), std::int16_t(t.size()), s.order, c.view(), x);
    if (SameBits(walked, general) || (std::isnan(walked) && std::isnan(general))) continue;
    if (mismatches++ == 0) {
      first << "x = " << std::hexfloat << x << ": walk " << walked << ", EvaluateSpline "
            << general;
    }
  }
  if (mismatches == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << s.name << ": " << mismatches << " of " << xs.size() << " differ; first at " << first;
}

TEST(SplineOrder2Walk, GivesEvaluateSplineBitForBitRisingFallingAndAtRandom) {
  std::mt19937_64 random(20270102);
  for (const Spline& s : Splines()) {
    std::vector<ExtReal> xs = Abscissae(s.knots);
    EXPECT_TRUE(WalkMatches(s, xs));
    std::vector<ExtReal> falling(xs.rbegin(), xs.rend());
    EXPECT_TRUE(WalkMatches(s, falling));
    std::shuffle(xs.begin(), xs.end(), random);
    xs.push_back(std::numeric_limits<ExtReal>::quiet_NaN());
    xs.push_back(xs.front());
    EXPECT_TRUE(WalkMatches(s, xs));
  }
}

}  // namespace
