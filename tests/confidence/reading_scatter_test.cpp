// The scatter of reading sets against hand calculations: the residuals of
// tables whose noise is chosen, with and without per-set offsets.
#include "confidence/reading_scatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Readings near 1000 mm scattered by 0.1 mm carry the rounding of their
// magnitude into the residuals: 1e4 times the relative rounding of a reading.
constexpr ExtReal kTolerance = 64.0L * 1.0e4L * std::numeric_limits<ExtReal>::epsilon();

void ExpectRelNear(ExtReal actual, ExtReal expected, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), kTolerance * std::fabs(expected))
      << what << " = " << double(actual) << ", expected " << double(expected);
}

// Three zones read twice: zone means 1000, 1001.5, 1003, the second set 7.25
// mm further out, and noise +-0.1 that sums to 0 along every zone and set, so
// that the two-way residuals are the noise itself.
ReadingTable OffsetSets(ReadingZero zero) {
  return {zero, 3, 2, {1000.1L, 1007.15L, 1001.4L, 1008.85L, 1003.0L, 1010.25L}};
}

TEST(EstimateScatter, RelativeReadingsLoseTheirSetOffsets) {
  const ReadingScatter s = *EstimateScatter(OffsetSets(ReadingZero::relative), std::nullopt);
  // Sum of squares 4 x 0.01 over (3 - 1)(2 - 1) = 2 degrees of freedom.
  EXPECT_EQ(s.pooledDegreesOfFreedom, 2);
  ExpectRelNear(s.pooledSigma, std::sqrt(0.02L), "sigma");
  EXPECT_FALSE(s.perZone);
  for (int z = 0; z < 3; ++z) {
    ExpectRelNear(s.standardError[std::size_t(z)], std::sqrt(0.02L / 2.0L), "standard error");
  }
}

TEST(EstimateScatter, AbsoluteReadingsCountAnOffsetAsScatter) {
  const ReadingScatter s = *EstimateScatter(OffsetSets(ReadingZero::absolute), std::nullopt);
  // Each zone's two readings differ by 7.05, 7.45 and 7.25: the squares of
  // the half differences, twice each, over 3 (2 - 1) degrees of freedom.
  const ExtReal sum = 2.0L * (3.525L * 3.525L + 3.725L * 3.725L + 3.625L * 3.625L);
  EXPECT_EQ(s.pooledDegreesOfFreedom, 3);
  ExpectRelNear(s.pooledSigma, std::sqrt(sum / 3.0L), "sigma");
}

TEST(EstimateScatter, FiveSetsGiveEachZoneItsOwnSigma) {
  // Zone 1 reads 1, 2, 3, 4, 5 (variance 2.5), zone 2 0, 0, 0, 0, 2
  // (variance 0.8), absolute.
  const ReadingTable sets{
      ReadingZero::absolute, 2, 5, {1.0L, 2.0L, 3.0L, 4.0L, 5.0L, 0.0L, 0.0L, 0.0L, 0.0L, 2.0L}};
  const ReadingScatter s = *EstimateScatter(sets, std::nullopt);
  EXPECT_TRUE(s.perZone);
  EXPECT_EQ(s.zoneDegreesOfFreedom, 4);
  EXPECT_EQ(s.pooledDegreesOfFreedom, 8);
  ExpectRelNear(s.pooledSigma, std::sqrt(13.2L / 8.0L), "pooled sigma");
  ExpectRelNear(s.zoneSigma[0], std::sqrt(2.5L), "zone 1 sigma");
  ExpectRelNear(s.zoneSigma[1], std::sqrt(0.8L), "zone 2 sigma");
  ExpectRelNear(s.standardError[1], std::sqrt(0.8L / 5.0L), "zone 2 standard error");
}

TEST(EstimateScatter, TwoRelativeZonesShareTheScatterOfTheirDifference) {
  // With two zones only the difference m1 - m2 = 0, 0, 0, 0, 2 is free of the
  // offsets; its variance 0.8 is twice that of one reading, for the pooled
  // sigma and for each zone's own (the offsets take (Z - 1) / Z of it).
  const ReadingTable sets{
      ReadingZero::relative, 2, 5, {5.0L, 6.0L, 7.0L, 8.0L, 11.0L, 5.0L, 6.0L, 7.0L, 8.0L, 9.0L}};
  const ReadingScatter s = *EstimateScatter(sets, std::nullopt);
  EXPECT_EQ(s.pooledDegreesOfFreedom, 4);
  ExpectRelNear(s.pooledSigma, std::sqrt(0.4L), "pooled sigma");
  ExpectRelNear(s.zoneSigma[0], std::sqrt(0.4L), "zone 1 sigma");
  ExpectRelNear(s.zoneSigma[1], std::sqrt(0.4L), "zone 2 sigma");
}

TEST(EstimateScatter, FourSetsStillPool) {
  const ReadingTable sets{ReadingZero::absolute, 1, 4, {1.0L, 2.0L, 3.0L, 4.0L}};
  const ReadingScatter s = *EstimateScatter(sets, std::nullopt);
  EXPECT_FALSE(s.perZone);
  EXPECT_EQ(s.zoneDegreesOfFreedom, s.pooledDegreesOfFreedom);
}

TEST(EstimateScatter, OneSetNeedsARepeatability) {
  const ReadingTable one{ReadingZero::relative, 3, 1, {1.0L, 2.0L, 4.0L}};
  EXPECT_FALSE(EstimateScatter(one, std::nullopt));
  const ReadingScatter s = *EstimateScatter(one, 0.05L);
  EXPECT_EQ(s.source, ScatterSource::repeatability);
  EXPECT_EQ(s.pooledDegreesOfFreedom, kKnownSigma);
  EXPECT_EQ(s.zoneDegreesOfFreedom, kKnownSigma);
  EXPECT_EQ(s.pooledSigma, 0.05L);
  EXPECT_EQ(s.standardError[2], 0.05L);
}

TEST(EstimateScatter, SetsOutweighAStatedRepeatability) {
  const ReadingScatter s = *EstimateScatter(OffsetSets(ReadingZero::relative), 1.0L);
  EXPECT_EQ(s.source, ScatterSource::sets);
  ExpectRelNear(s.pooledSigma, std::sqrt(0.02L), "sigma");
}

TEST(EstimateScatter, OneRelativeZoneHasNoScatterFreeOfItsOffsets) {
  const ReadingTable sets{ReadingZero::relative, 1, 3, {1.0L, 2.0L, 4.0L}};
  EXPECT_FALSE(EstimateScatter(sets, std::nullopt));
}

}  // namespace
