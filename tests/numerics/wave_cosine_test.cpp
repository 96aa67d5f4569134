#include "numerics/wave_cosine.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "numerics/sincos_kernels.h"
#include "numerics_test_support.h"
#include "support/quad_trig.h"
#include "support/same_bits.h"

namespace {

constexpr ExtReal kTwoPi = 2.0L * std::numbers::pi_v<ExtReal>;
constexpr ExtReal kInf = std::numeric_limits<ExtReal>::infinity();

// The kernels' bound and the wave cosine's, which adds the rounding of 2 pi r.
constexpr ExtReal kKernelUlps = 1.0L;
constexpr ExtReal kWaveUlps = 2.0L;

struct Worst {
  ExtReal ulps = 0.0L;
  ExtReal at = 0.0L;
  void Take(ExtReal u, ExtReal x) {
    if (u > ulps) ulps = u, at = x;
  }
};

// The reference itself: whole and half turns of its 2 pi to 1e-32.
TEST(QuadTrig, TurnsAreWhole) {
  EXPECT_EQ(static_cast<ExtReal>(QuadCosOfWaves(3.0L)), 1.0L);
  EXPECT_LT(std::fabs(static_cast<ExtReal>(sinq(QuadTwoPi() * Quad(0.5L)))), 1e-32L);
  EXPECT_LT(std::fabs(static_cast<ExtReal>(sinq(QuadTwoPi()))), 1e-32L);
}

// Densely over the octants, both ends included, and down to 2^-40 in even
// steps of the logarithm (across the sine's shortcut for tiny angles):
// within a unit of the true sine and cosine, odd and even to the bit.
TEST(SinCosKernels, AreWithinAUnitOverTheOctants) {
  const ExtReal end = std::numbers::pi_v<ExtReal> / 4.0L;
  std::vector<ExtReal> angles;
  constexpr int kSteps = 200000;
  for (int i = 0; i <= kSteps; ++i) angles.push_back(end * ExtReal(i) / ExtReal(kSteps));
  for (int i = 0; i <= 2000; ++i) angles.push_back(end * std::exp2(-ExtReal(i) / 50.0L));
  for (ExtReal x : {0x1p-33L, std::nextafter(0x1p-33L, 0.0L)}) angles.push_back(x);
  Worst sine, cosine;
  for (ExtReal x : angles) {
    sine.Take(UlpsFrom(KernelSin(x), sinq(Quad(x))), x);
    cosine.Take(UlpsFrom(KernelCos(x), cosq(Quad(x))), x);
    ASSERT_EQ(KernelSin(-x), -KernelSin(x)) << double(x);
    ASSERT_EQ(KernelCos(-x), KernelCos(x)) << double(x);
  }
  EXPECT_LE(sine.ulps, kKernelUlps) << "worst at x = " << double(sine.at);
  EXPECT_LE(cosine.ulps, kKernelUlps) << "worst at x = " << double(cosine.at);
  EXPECT_TRUE(std::signbit(KernelSin(-0.0L)));
  EXPECT_FALSE(std::signbit(KernelSin(0.0L)));
  EXPECT_EQ(KernelCos(-0.0L), 1.0L);
  const ExtReal tiny = std::numeric_limits<ExtReal>::denorm_min();
  EXPECT_EQ(KernelSin(tiny), tiny);
}

// Phases of every size a mirror's wavefront gives and far beyond, both
// signs, spread evenly in their logarithm, and a fine sweep of the first two
// waves that crosses every quadrant and octant boundary.
TEST(WaveCosine, IsWithinTwoUnitsOfTheTrueCosine) {
  std::vector<ExtReal> phases;
  for (int i = -16384; i <= 16384; ++i) {
    const ExtReal d = ExtReal(i) / 8192.0L;
    phases.push_back(d);
    phases.push_back(std::nextafter(d, kInf));
    phases.push_back(std::nextafter(d, -kInf));
    phases.push_back(d + 0.3183098861837906715L / 8192.0L);
  }
  std::mt19937_64 bits(24);
  std::uniform_real_distribution<double> exponent(-30.0, 39.9);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < 200000; ++i) {
    const ExtReal d = std::ldexp(ExtReal(mantissa(bits)), int(std::floor(exponent(bits)))) +
                      ExtReal(mantissa(bits)) * 0x1p-40L;
    phases.push_back(i % 2 ? d : -d);
  }
  Worst worst;
  for (ExtReal d : phases) worst.Take(UlpsFrom(WaveCosine(d), QuadCosOfWaves(d)), d);
  EXPECT_LE(worst.ulps, kWaveUlps) << "worst at d = " << double(worst.at);
}

// Against the plain quadruple cosine of 2 pi d, with no reduction of the
// reference's own (so that a fault in the quarter turns shared by the
// reference above and the code cannot pass both), up to a thousand waves and
// away from the zeros, where the rounding of 2 pi d in quadruple precision is
// still far below a unit of the result.
TEST(WaveCosine, AgreesWithThePlainQuadrupleCosine) {
  std::mt19937_64 bits(7);
  std::uniform_real_distribution<double> waves(-1000.0, 1000.0);
  Worst worst;
  for (int i = 0; i < 20000; ++i) {
    const ExtReal d = ExtReal(waves(bits));
    const Quad want = cosq(QuadTwoPi() * Quad(d));
    if (std::fabs(static_cast<ExtReal>(want)) < 1e-3L) continue;
    worst.Take(UlpsFrom(WaveCosine(d), want), d);
  }
  EXPECT_LE(worst.ulps, kWaveUlps) << "worst at d = " << double(worst.at);
}

// Whole quarter waves to the bit: 1, +0, -1, +0 round the circle in either
// direction, at the start and at the end of the reach; eighth waves to the
// unit (sqrt 1/2).
TEST(WaveCosine, IsExactAtQuarterWaves) {
  const ExtReal reach = kWaveCosineReach;
  struct Row {
    ExtReal d;
    ExtReal want;
  };
  const Row rows[] = {
      {0.0L, 1.0L},           {-0.0L, 1.0L},       {0.25L, 0.0L},         {-0.25L, 0.0L},
      {0.5L, -1.0L},          {-0.5L, -1.0L},      {0.75L, 0.0L},         {-0.75L, 0.0L},
      {1.0L, 1.0L},           {-1.0L, 1.0L},       {2.25L, 0.0L},         {-3.5L, -1.0L},
      {reach, 1.0L},          {-reach, 1.0L},      {reach - 0.25L, 0.0L}, {reach - 0.5L, -1.0L},
      {-reach + 0.75L, 0.0L}, {1048576.25L, 0.0L}, {-1048576.5L, -1.0L},
  };
  for (const Row& row : rows) {
    const ExtReal got = WaveCosine(row.d);
    EXPECT_EQ(got, row.want) << "d = " << double(row.d);
    EXPECT_EQ(std::signbit(got), std::signbit(row.want)) << "d = " << double(row.d);
  }
  for (int k = -9; k <= 9; k += 2) {
    const ExtReal d = ExtReal(k) / 8.0L;
    EXPECT_LE(UlpsFrom(WaveCosine(d), QuadCosOfWaves(d)), kWaveUlps) << "d = " << double(d);
  }
}

// The reduction as it was first written, r = d - q/4 and the angle 2 pi r:
// the reference for the form with one operation fewer, which must give the
// same bits for every phase within the reach.
ExtReal WaveCosineByRemainder(ExtReal d) {
  constexpr ExtReal kWhole = 0x1.8p63L;
  const ExtReal q = (4.0L * d + kWhole) - kWhole;
  const ExtReal r = d - q * 0.25L;
  const ExtReal x = kTwoPi * r;
  switch (static_cast<long long>(static_cast<double>(q)) & 3) {
    case 1:
      return 0.0L - KernelSin(x);
    case 2:
      return -KernelCos(x);
    case 3:
      return KernelSin(x);
    default:
      return KernelCos(x);
  }
}

// Phases of every size up to the reach, in even steps of the logarithm with
// random significands and both signs; every eighth of a wave to 64 waves
// either way, with its neighbours one unit either side and a tiny step off;
// zeros, the smallest numbers and the reach's ends.
TEST(WaveCosine, GivesTheBitsOfTheRemainderForm) {
  std::vector<ExtReal> phases;
  std::mt19937_64 bits(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const ExtReal significand = ExtReal(unit(bits)) + ExtReal(unit(bits)) * 0x1p-40L;
    phases.push_back(std::ldexp(significand, int(bits() % 111) - 70));
  }
  for (int k = -512; k <= 512; ++k) {
    const ExtReal d = ExtReal(k) / 8.0L;
    for (ExtReal p :
         {d, std::nextafter(d, kInf), std::nextafter(d, -kInf), d + 0x1p-70L, d - 0x1p-16400L}) {
      phases.push_back(p);
    }
  }
  const ExtReal tiny = std::numeric_limits<ExtReal>::denorm_min();
  const ExtReal smallest = std::numeric_limits<ExtReal>::min();
  for (ExtReal d : {0.0L, -0.0L, tiny, -tiny, smallest, -smallest, kWaveCosineReach,
                    -kWaveCosineReach, std::nextafter(kWaveCosineReach, 0.0L)}) {
    phases.push_back(d);
  }
  int differing = 0;
  for (ExtReal d : phases) {
    if (!SameBits(WaveCosine(d), WaveCosineByRemainder(d)) && differing++ < 5) {
      ADD_FAILURE() << "d = " << std::hexfloat << d;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << phases.size();
}

// Past the reach, and for NaN and infinities, the library's cosine of the
// rounded 2 pi d, to the bit and with the same exceptions.
TEST(WaveCosine, IsTheLibrarysBeyondItsReach) {
  const ExtReal nan = std::numeric_limits<ExtReal>::quiet_NaN();
  for (ExtReal d : {std::nextafter(kWaveCosineReach, kInf), 0x1p41L + 0.3L, 1.0e15L, -1.0e18L}) {
    EXPECT_EQ(WaveCosine(d), std::cos(kTwoPi * d)) << "d = " << double(d);
  }
  for (ExtReal d : {nan, -nan, kInf, -kInf}) {
    ExtReal got = 0.0L;
    ExtReal want = 0.0L;
    const int raised = RaisedTrappingExceptions([&] { got = WaveCosine(d); });
    // Through a volatile, so that the compiler cannot fold the library's
    // call, and its exception, away.
    volatile ExtReal opaque = d;
    const int library = RaisedTrappingExceptions([&] { want = std::cos(kTwoPi * opaque); });
    EXPECT_TRUE(std::isnan(got)) << "d = " << double(d);
    EXPECT_TRUE(std::isnan(want));
    EXPECT_EQ(raised, library) << "d = " << double(d);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
