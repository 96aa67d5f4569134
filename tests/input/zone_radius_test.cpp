// Effective zone radii of an annulus r1 < r2, against the moments of the radius
// over its area worked out by hand and summed ring by ring.
#include "input/zone_radius.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/numerics_test_support.h"

namespace {

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();

// The mean of r^2 over the area of the annulus, by the midpoint rule on n
// rings, each weighted by its area 2 pi r dr (the 2 pi cancels).
ExtReal MeanSquareOverArea(ExtReal r1, ExtReal r2, int n) {
  const ExtReal dr = (r2 - r1) / ExtReal(n);
  ExtReal moment = 0.0L;
  ExtReal area = 0.0L;
  for (int i = 0; i < n; ++i) {
    const ExtReal r = r1 + (ExtReal(i) + 0.5L) * dr;
    moment += r * r * r * dr;
    area += r * dr;
  }
  return moment / area;
}

// By hand, for the annulus from 1 to 7:
//   mean   (1 + 7) / 2 = 4
//   rms    sqrt(int r^2 r dr / int r dr) = sqrt(((7^4 - 1^4)/4) / ((7^2 - 1^2)/2))
//          = sqrt(600 / 24) = 5
//   Carlin (4 + 5) / 2 = 4.5
// all exact in binary.
TEST(ZoneRadiusTest, AnnulusFromOneToSevenByHand) {
  EXPECT_EQ(MeanZoneRadius(1.0L, 7.0L), 4.0L);
  EXPECT_EQ(RmsZoneRadius(1.0L, 7.0L), 5.0L);
  EXPECT_EQ(CarlinZoneRadius(1.0L, 7.0L), 4.5L);
  EXPECT_EQ(ZoneRadius(1.0L, 7.0L, ZoneRadiusRule::mean), 4.0L);
  EXPECT_EQ(ZoneRadius(1.0L, 7.0L, ZoneRadiusRule::rms), 5.0L);
  EXPECT_EQ(ZoneRadius(1.0L, 7.0L, ZoneRadiusRule::carlin), 4.5L);
}

// The central zone of a mask, from the centre to 2: rms sqrt(2), Carlin
// (1 + sqrt 2) / 2.
TEST(ZoneRadiusTest, CentralZoneByHand) {
  EXPECT_EQ(MeanZoneRadius(0.0L, 2.0L), 1.0L);
  EXPECT_EXT_NEAR(RmsZoneRadius(0.0L, 2.0L), std::sqrt(2.0L), kEps);
  EXPECT_EXT_NEAR(CarlinZoneRadius(0.0L, 2.0L), (1.0L + std::sqrt(2.0L)) / 2.0L, 2.0L * kEps);
}

// The rms radius is the root of the area-weighted mean of r^2, summed here ring
// by ring over zones of a real mask (mm); the midpoint rule's error falls as
// 1/n^2, so 20000 rings leave about 2e-8 mm.
TEST(ZoneRadiusTest, RmsRadiusIsTheRootMeanSquareOverTheArea) {
  const ExtReal edges[] = {0.0L, 31.5L, 52.0L, 66.8L, 78.9L, 89.5L, 101.6L};
  for (int i = 0; i + 1 < 7; ++i) {
    const ExtReal r1 = edges[i];
    const ExtReal r2 = edges[i + 1];
    EXPECT_EXT_NEAR(RmsZoneRadius(r1, r2), std::sqrt(MeanSquareOverArea(r1, r2, 20000)), 1e-7L)
        << "zone " << double(r1) << " to " << double(r2);
    EXPECT_LT(MeanZoneRadius(r1, r2), CarlinZoneRadius(r1, r2));
    EXPECT_LT(CarlinZoneRadius(r1, r2), RmsZoneRadius(r1, r2));
  }
}

}  // namespace
