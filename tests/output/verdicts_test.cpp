// The verdict words at and beside the bounds of each criterion.
#include "results/verdicts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the verdict words by feeding values on, just inside and just outside each bound and
// comparing the returned text exactly. The conic and Strehl checks walk tables of these pairs; the
// wavefront, percentage and fraction checks call their functions directly.
struct VerdictCase {
  ExtReal value;
  const char* expected;
};

TEST(ConicVerdict, BoundsOfTheParaboloidBandCountAsWithin) {
  // The decimal bounds are rounded in binary, so the distance of -0.95 from -1 may come out a hair
  // over 0.05; the verdict must still count it as within.
  const VerdictCase cases[] = {
      {-1.0L, "within ±0.05 of a paraboloid"},
      {-0.95L, "within ±0.05 of a paraboloid"},
      {-1.05L, "within ±0.05 of a paraboloid"},
      {-0.9499L, "under-corrected"},
      {-0.5L, "under-corrected"},
      {0.0L, "under-corrected"},
      {-1.0501L, "over-corrected"},
      {-2.0L, "over-corrected"},
  };
  for (const VerdictCase& c : cases) {
    EXPECT_EQ(ConicVerdict(c.value), c.expected) << "K = " << double(c.value);
  }
}

TEST(ConicVerdict, CorrectionIsMinusOneHundredTimesK) {
  EXPECT_EQ(CorrectionPercent(-1.0L), 100.0L);
  EXPECT_EQ(CorrectionPercent(-0.5L), 50.0L);
  // Minus one hundred times zero may give negative zero, which compares equal to 0.0.
  EXPECT_EQ(CorrectionPercent(0.0L), 0.0L);
}

TEST(StrehlVerdict, PointEightIsDiffractionLimited) {
  const VerdictCase cases[] = {
      {0.8L, "diffraction-limited"},
      {1.0L, "diffraction-limited"},
      {0.7999L, "below the diffraction limit"},
      {0.0L, "below the diffraction limit"},
  };
  for (const VerdictCase& c : cases) {
    EXPECT_EQ(StrehlVerdict(c.value), c.expected) << "Strehl " << double(c.value);
  }
}

TEST(WavefrontVerdicts, AQuarterWaveAndOneOverThirteenPointFourMeetTheirGoals) {
  EXPECT_EQ(PeakToValleyVerdict(0.25L), "meets λ/4");
  EXPECT_EQ(PeakToValleyVerdict(0.2501L), "exceeds λ/4");
  // The bound is inclusive: 1/13.4 is about 0.0746 and passes, while 1/13.3 is about 0.0752 and
  // fails.
  EXPECT_EQ(RmsVerdict(1.0L / 13.4L), "meets λ/13.4");
  EXPECT_EQ(RmsVerdict(1.0L / 13.3L), "exceeds λ/13.4");
}

TEST(WaveFractionText, ShowsTheReciprocalOrZero) {
  EXPECT_EQ(WaveFractionText(0.25L), "1/4.0");
  EXPECT_EQ(WaveFractionText(0.1L), "1/10.0");
  // Zero has no reciprocal, so it needs a text of its own.
  EXPECT_EQ(WaveFractionText(0.0L), "0");
}

}  // namespace
