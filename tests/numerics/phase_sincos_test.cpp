#include "numerics/phase_sincos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "numerics_test_support.h"
#include "support/quad_trig.h"

namespace {

// Within one and a half units of 2^-64 (the last place of a result between
// 1/2 and 1) of the true sine and cosine, over the phases of a mirror and out
// to the reach: half a unit from the reduction, the rest the kernels'. The
// reduction's error is absolute, so the bound is too.
constexpr ExtReal kUnit = 0x1p-64L;
constexpr ExtReal kUnits = 1.5L;

ExtReal Units(ExtReal got, Quad want) {
  const Quad diff = Quad(got) - want;
  return static_cast<ExtReal>(diff < 0 ? -diff : diff) / kUnit;
}

TEST(PhaseSinCos, IsWithinAUnitOfTheTrueSineAndCosine) {
  std::vector<ExtReal> phases;
  for (ExtReal x = -40.0L; x <= 40.0L; x += 0.00137L) phases.push_back(x);
  // Right at the quadrant and octant boundaries, where the reduction turns.
  const ExtReal quarter = std::numbers::pi_v<ExtReal> / 4.0L;
  for (int k = -64; k <= 64; ++k) {
    const ExtReal x = ExtReal(k) * quarter;
    phases.insert(phases.end(), {x, std::nextafter(x, 1e9L), std::nextafter(x, -1e9L)});
  }
  std::mt19937_64 bits(24);
  std::uniform_real_distribution<double> size(-kPhaseSinCosReach, kPhaseSinCosReach);
  for (int i = 0; i < 100000; ++i)
    phases.push_back(ExtReal(size(bits)) + ExtReal(size(bits)) * 1e-9L);
  ExtReal worstSin = 0.0L, worstCos = 0.0L, atSin = 0.0L, atCos = 0.0L;
  for (ExtReal x : phases) {
    const SinCos sc = PhaseSinCos(x);
    const ExtReal us = Units(sc.sin, sinq(Quad(x)));
    const ExtReal uc = Units(sc.cos, cosq(Quad(x)));
    if (us > worstSin) worstSin = us, atSin = x;
    if (uc > worstCos) worstCos = uc, atCos = x;
  }
  EXPECT_LE(worstSin, kUnits) << "sin worst at x = " << double(atSin);
  EXPECT_LE(worstCos, kUnits) << "cos worst at x = " << double(atCos);
}

// Zeros keep their sign; past the reach, NaN and infinities are the
// library's, with the same exceptions.
TEST(PhaseSinCos, IsTheLibrarysBeyondItsReach) {
  EXPECT_TRUE(std::signbit(PhaseSinCos(-0.0L).sin));
  EXPECT_EQ(PhaseSinCos(-0.0L).cos, 1.0L);
  EXPECT_FALSE(std::signbit(PhaseSinCos(0.0L).sin));
  for (ExtReal x : {std::nextafter(kPhaseSinCosReach, 1e9L), -1.0e7L, 1.0e300L}) {
    EXPECT_EQ(PhaseSinCos(x).sin, std::sin(x)) << double(x);
    EXPECT_EQ(PhaseSinCos(x).cos, std::cos(x)) << double(x);
  }
  const ExtReal inf = std::numeric_limits<ExtReal>::infinity();
  for (ExtReal x : {std::numeric_limits<ExtReal>::quiet_NaN(), inf, -inf}) {
    SinCos got;
    SinCos want;
    const int raised = RaisedTrappingExceptions([&] { got = PhaseSinCos(x); });
    // Through a volatile, so that the compiler cannot fold the library's
    // call, and its exception, away.
    volatile ExtReal opaque = x;
    const int library = RaisedTrappingExceptions([&] {
      want = {std::sin(opaque), std::cos(opaque)};
    });
    EXPECT_TRUE(std::isnan(got.sin) && std::isnan(got.cos)) << double(x);
    EXPECT_TRUE(std::isnan(want.sin) && std::isnan(want.cos));
    EXPECT_EQ(raised, library) << double(x);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
