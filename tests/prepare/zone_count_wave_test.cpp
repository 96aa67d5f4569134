// The default zone count checked against the knife-edge test through a mask in
// wave optics: how sharp an opening's null is as its width changes, for the
// ratio q of the spread of its rays to its diffraction blur.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/zone_radius.h"
#include "prepare/mask_design.h"
#include "support/couder_mask_null.h"

namespace {

// A 10 inch f/5 paraboloid, one opening pair about 90 mm from the centre.
MirrorShape TenInchFFive() {
  MirrorShape m;
  m.outerRadius = 127.0L;
  m.vertexRadius = 2540.0L;
  m.conicConstant = -1.0L;
  return m;
}
constexpr ExtReal kCentre = 90.0L;  // mm, the circle that halves the opening's area

// The opening of area share C (half the difference of the squared edges) that
// has the ratio q: C = sqrt(q lambda R^3 / 2).
MaskZone OpeningOf(const MirrorShape& mirror, ExtReal q) {
  const ExtReal r = mirror.vertexRadius;
  const ExtReal c = std::sqrt(q * kWavelengthMm * r * r * r / 2.0L);
  return {std::sqrt(kCentre * kCentre - c), std::sqrt(kCentre * kCentre + c)};
}

// The knife travel over which the balance of the two openings would run from
// one side to the other at its slope through the null: the width of the
// null that the tester's eye has to split.
ExtReal NullWidth(const MirrorShape& mirror, const MaskZone& zone, ExtReal* null = nullptr) {
  const ExtReal d = KnifeEdgeNull(mirror, zone);
  if (null != nullptr) *null = d;
  const ExtReal h = 0.02L;
  const double slope =
      (KnifeEdgeBalance(mirror, zone, d + h) - KnifeEdgeBalance(mirror, zone, d - h)) /
      double(2.0L * h);
  return 2.0L / std::fabs(ExtReal(slope));
}

// The opening's null from wave optics against the reading of the designed
// radius (Carlin's) by rays, and the width of the null, for zones from a
// quarter to eight times the default's q. Measured on this mirror (mm):
//   q       0.125   0.25    0.5     1       2       4
//   width   4.72    3.39    2.45    1.84    1.56    2.23
//   bias    0.0018  0.0035  0.0071  0.0145  0.0301  0.0654
// The null is sharpest near q = 2, but there the designed radius misses the
// null by 0.03 mm, more than a good tester's reading error (0.01 to 0.02 mm);
// at q = 0.5 it misses by 0.007 mm and the null is 1.6 times as wide as the
// sharpest. Narrower zones only widen the null: q = 0.5 is the widest zone
// whose radius stays well within the reading error.
TEST(ZoneCountWaveTest, DefaultSpreadKeepsTheDesignedRadiusWithinTheReadingError) {
  const MirrorShape mirror = TenInchFFive();
  const std::vector<ExtReal> qs = {0.125L, 0.5L, 2.0L};
  std::vector<ExtReal> widths;
  std::vector<ExtReal> biases;
  for (ExtReal q : qs) {
    const MaskZone zone = OpeningOf(mirror, q);
    ExtReal null = 0.0L;
    widths.push_back(NullWidth(mirror, zone, &null));
    const ExtReal carlin =
        ExactReadings(mirror, TestKind::foucault, 0.0L, CarlinZoneRadius(zone.r1, zone.r2)).capX;
    biases.push_back(std::fabs(null - carlin));
    RecordProperty("q " + std::to_string(double(q)),
                   "width " + std::to_string(double(widths.back())) + " mm, bias " +
                       std::to_string(double(biases.back())) + " mm");
  }
  const ExtReal kReadingError = 0.01L;  // mm, a good tester's, at its best
  EXPECT_LE(biases[1], kReadingError) << double(biases[1]);
  EXPECT_GE(biases[2], 2.0L * kReadingError) << double(biases[2]);
  EXPECT_GT(widths[0], widths[1]);
  EXPECT_LT(widths[1], 1.7L * widths[2]) << double(widths[1]) << " " << double(widths[2]);
  // The default count puts this mirror's zones at q = 0.5 within the rounding
  // of the count.
  const ExtReal n = ZoneCountForSpread(127.0L, 0.0L, 2540.0L, kZoneSpreadToBlur);
  const int count = DefaultZoneCount(127.0L, 0.0L, 2540.0L, false, true);
  const ExtReal c = 127.0L * 127.0L / (2.0L * ExtReal(count));
  const ExtReal q = 2.0L * c * c / (kWavelengthMm * 2540.0L * 2540.0L * 2540.0L);
  EXPECT_NEAR(double(q), 0.5 * double(n * n) / double(count * count), 1e-12);
  EXPECT_LT(q, 0.6L);
}

}  // namespace
