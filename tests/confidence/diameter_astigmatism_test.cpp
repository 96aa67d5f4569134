// Astigmatism from diameters read from one zero: exact readings of an
// astigmatic mirror from its 3-D geometry, noisy ones against the hand
// calculation of the detection limit, and the readings that cannot show it.
#include "confidence/diameter_astigmatism.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "model/optical_units.h"
#include "support/exact_mirror.h"

namespace {

// An 8" f/6 paraboloid.
constexpr ExtReal kRadius = 101.6L;
constexpr ExtReal kRoc = 2438.4L;
const std::vector<ExtReal> kZones = {20.0L, 35.0L, 50.0L, 62.0L, 74.0L, 86.0L, 96.0L};

MirrorShape Paraboloid() {
  MirrorShape m;
  m.outerRadius = kRadius;
  m.vertexRadius = kRoc;
  m.conicConstant = -1.0L;
  return m;
}

// The surface coefficient A of a wavefront P-V in waves: 4·A·a²/λ.
ExtReal CoefficientOf(ExtReal pvWaves) {
  return pvWaves * kWavelengthMm / (4.0L * kRadius * kRadius);
}

ReductionState Measurement() {
  ReductionState state;
  state.testKind = TestKind::foucault;
  state.sourceMode = SourceMode::moving;
  state.outerRadius = kRadius;
  state.zoneCount = std::int16_t(kZones.size());
  for (ExtReal r : kZones) state.zoneRadius.push_back(r);
  state.curvatureRadius = kRoc;
  return state;
}

// One set per diameter, read from one zero: the exact readings of the
// astigmatic mirror, plus normal noise of sigma from `random`.
ReadingSets Diameters(const std::vector<ExtReal>& angles, ExtReal pvWaves, ExtReal axis,
                      ExtReal sigma = 0.0L, unsigned seed = 1) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  ReadingSets sets;
  sets.sharedZero = true;
  sets.sharedZeroGiven = true;
  for (ExtReal angle : angles) {
    ReadingSet set;
    set.angleDegrees = angle;
    for (ExtReal r : kZones) {
      set.capX.push_back(
          AstigmaticKnifeReading(Paraboloid(), CoefficientOf(pvWaves), axis, angle, r) +
          sigma * ExtReal(noise(random)));
    }
    set.capY.assign(int(kZones.size()), 0.0L);
    sets.sets.push_back(set);
  }
  return sets;
}

struct ExactCase {
  const char* name;
  std::vector<ExtReal> angles;
  ExtReal axis;    // of the mirror's astigmatism
  ExtReal seenPv;  // the P-V the diameters can see, waves
  ExtReal seenAxis;
};

TEST(DiameterAstigmatismTest, ExactReadingsOfAnAstigmaticMirrorGiveItBack) {
  // 0.25 wave of wavefront P-V. Two diameters 90° apart see cos 2(θ − θ0) of
  // it along their own axis: all of it at θ0 = 0, none at 45°.
  const ExactCase cases[] = {
      {"three diameters, axis 30", {0.0L, 60.0L, 120.0L}, 30.0L, 0.25L, 30.0L},
      {"four diameters, axis 100", {0.0L, 45.0L, 90.0L, 135.0L}, 100.0L, 0.25L, 100.0L},
      {"two at 0 and 90, axis 0", {0.0L, 90.0L}, 0.0L, 0.25L, 0.0L},
      {"two at 0 and 90, axis 90", {0.0L, 90.0L}, 90.0L, 0.25L, 90.0L},
      {"two at 0 and 90, axis 30", {0.0L, 90.0L}, 30.0L, 0.125L, 0.0L},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DiameterAstigmatism a =
        EstimateAstigmatism(Measurement(), Diameters(c.angles, 0.25L, c.axis), 7);
    ASSERT_TRUE(a.cannotInfer.empty()) << a.cannotInfer;
    EXPECT_EQ(a.oneComponent, c.angles.size() == 2);
    // The model is the readings' change to first order in A; what is left is
    // of order A·r²/R², some 0.1 % of the P-V.
    EXPECT_NEAR(double(a.pvWaves), double(c.seenPv), 0.25 * 2e-3);
    EXPECT_NEAR(double(a.axisDegrees), double(c.seenAxis), 0.2);
    ASSERT_TRUE(a.hasInterval);
    EXPECT_LE(a.pvLow95, c.seenPv + 1e-4L);
    EXPECT_GE(a.pvHigh95, c.seenPv - 1e-4L);
  }
}

TEST(DiameterAstigmatismTest, TwoDiametersNinetyApartAreBlindAtFortyFiveDegrees) {
  const DiameterAstigmatism a =
      EstimateAstigmatism(Measurement(), Diameters({0.0L, 90.0L}, 0.25L, 45.0L), 7);
  ASSERT_TRUE(a.cannotInfer.empty());
  EXPECT_TRUE(a.oneComponent);
  EXPECT_LT(a.pvWaves, 1e-3L);
  EXPECT_NEAR(double(a.blindAxisDegrees), 45.0, 1e-9);
  // Two at 0 and 60 are blind along their bisector, 30 (and 120).
  const DiameterAstigmatism b =
      EstimateAstigmatism(Measurement(), Diameters({0.0L, 60.0L}, 0.25L, 30.0L), 7);
  EXPECT_LT(b.pvWaves, 1e-3L);
  EXPECT_NEAR(double(b.blindAxisDegrees), 30.0, 1e-9);
}

TEST(DiameterAstigmatismTest, NoisyReadingsStateTheDetectionLimitOfTheHandCalculation) {
  // Three diameters 60° apart: the estimate of (p, q) has covariance
  // σ²/(3/2 · Σ g²) on both, g = r² − 2R² per zone, so its length is
  // Rayleigh and noise alone exceeds √(−2 ln 0.05) = 2.448 of its scale in
  // 5 % of data sets, with sigma the readings' own estimate. The Student-t
  // scale of 12 degrees of freedom widens that by some 5 %; 4000 trials
  // leave about 2 % of scatter in the quantile.
  const ExtReal sigma = 0.005L;
  const DiameterAstigmatism a = EstimateAstigmatism(
      Measurement(), Diameters({0.0L, 60.0L, 120.0L}, 0.25L, 30.0L, sigma, 11), 7);
  ASSERT_TRUE(a.hasInterval);
  EXPECT_EQ(a.degreesOfFreedom, 2 * int(kZones.size()) - 2);
  // The estimate of sigma from 12 degrees of freedom: within its 99 % range.
  EXPECT_GT(a.sigmaMm, 0.55L * sigma);
  EXPECT_LT(a.sigmaMm, 1.45L * sigma);
  ExtReal sumG2 = 0.0L;
  for (ExtReal r : kZones) sumG2 += (r * r - 2.0L * kRoc * kRoc) * (r * r - 2.0L * kRoc * kRoc);
  const ExtReal scale =
      a.sigmaMm / std::sqrt(1.5L * sumG2) * 4.0L * kRadius * kRadius / kWavelengthMm;
  const ExtReal expected = 2.448L * scale;
  EXPECT_GT(a.detectionPvWaves, 0.98L * expected);
  EXPECT_LT(a.detectionPvWaves, 1.15L * expected);
  EXPECT_LE(a.pvLow95, 0.25L);
  EXPECT_GE(a.pvHigh95, 0.25L);
}

// Calibration: over data sets of 5 µm noise on three diameters, the 80 %
// interval of the P-V holds the true 0.25 wave in about 80 % of them. With
// 200 data sets the count is binomial, 160 ± 5.7; 3 sigma either side.
TEST(DiameterAstigmatismTest, TheEightyPercentIntervalHoldsTheTruthInEightyPercentOfDataSets) {
  constexpr int kDataSets = 200;
  int held80 = 0, held95 = 0;
  for (int d = 0; d < kDataSets; ++d) {
    const DiameterAstigmatism a = EstimateAstigmatism(
        Measurement(), Diameters({0.0L, 60.0L, 120.0L}, 0.25L, 30.0L, 0.005L, 1000u + unsigned(d)),
        std::uint64_t(d));
    ASSERT_TRUE(a.hasInterval);
    held80 += a.pvLow80 <= 0.25L && 0.25L <= a.pvHigh80 ? 1 : 0;
    held95 += a.pvLow95 <= 0.25L && 0.25L <= a.pvHigh95 ? 1 : 0;
  }
  std::printf("astigmatism P-V in 80 %%: %d of %d; in 95 %%: %d of %d\n", held80, kDataSets, held95,
              kDataSets);
  EXPECT_GE(held80, 143);
  EXPECT_LE(held80, 177);
  EXPECT_GE(held95, 181);  // 190 ± 3.1
}

TEST(DiameterAstigmatismTest, ReadingsWithoutOneZeroOrOneDiameterCannotShowIt) {
  struct Case {
    const char* name;
    bool shared;
    bool relative;
    std::vector<ExtReal> angles;
    const char* says;
  };
  const Case cases[] = {
      {"relative, own zeros", false, true, {0.0L, 90.0L}, "its mean is removed"},
      {"absolute, no shared zero", false, false, {0.0L, 90.0L}, "not said to share"},
      {"one diameter twice", true, false, {10.0L, 190.0L}, "one diameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingSets sets = Diameters(c.angles, 0.25L, 0.0L);
    sets.sharedZero = c.shared;
    sets.sharedZeroGiven = c.shared;
    sets.relative = c.relative;
    const DiameterAstigmatism a = EstimateAstigmatism(Measurement(), sets, 7);
    EXPECT_TRUE(a.asked);
    EXPECT_NE(a.cannotInfer.find("cannot be inferred from these readings"), std::string::npos);
    EXPECT_NE(a.cannotInfer.find(c.says), std::string::npos) << a.cannotInfer;
  }
  // Three diameters, each zone read along one of them only: no offset
  // between diameters is measured, and nothing is divided by it.
  ReadingSets apart = Diameters({0.0L, 60.0L, 120.0L}, 0.25L, 0.0L);
  for (int s = 1; s <= apart.sets.size(); ++s) {
    for (int z = 1; z <= int(kZones.size()); ++z) {
      if ((z - 1) % 3 != s - 1) apart.sets[s].missedZones.push_back(z);
    }
  }
  const DiameterAstigmatism none = EstimateAstigmatism(Measurement(), apart, 7);
  EXPECT_NE(none.cannotInfer.find("too few zones were read along more than one diameter"),
            std::string::npos)
      << none.cannotInfer;
  // No angle and no shared_zero: nothing is asked.
  ReadingSets plain = Diameters({0.0L, 90.0L}, 0.25L, 0.0L);
  plain.sharedZeroGiven = false;
  for (int s = 1; s <= plain.sets.size(); ++s) plain.sets[s].angleDegrees.reset();
  EXPECT_FALSE(EstimateAstigmatism(Measurement(), plain, 7).asked);
}

}  // namespace
