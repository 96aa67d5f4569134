// The pictures of a reduced mirror: the round trip from each zone's reading
// back to the grey of that zone, and the request the options and the sheet make.
#include "driver/run_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "images/radial_map.h"
#include "support/exact_reduction.h"

namespace {

// At each zone's own reading (moving source, knife on the axis) the reduced
// mirror's light from that zone returns through the knife: xi vanishes there
// to the method's own error, far inside the slit's width, and the zone greys.
TEST(RunImages, EachZonesReadingGreysThatZone) {
  const MirrorShape mirror = RingedParaboloidExampleMirror(false);
  const std::vector<ExtReal> zones = {15, 28, 40, 50, 60, 70, 79, 87, 94};
  ReductionState state =
      exact_reduction::ReduceExactReadings(mirror, TestKind::foucault, 0.0L, zones);
  std::vector<ExtReal> r, z;
  for (int i = 0; i <= state.profileLast; ++i) {
    r.push_back(state.profileR[i]);
    z.push_back(state.profileZ[i]);
  }
  const RadialSurface surface = SurfaceOfProfile(r, z);
  for (int k = 1; k <= state.zoneCount; ++k) {
    const std::vector<ExtReal> xi = RadialMap(surface, state.capX[k], state.capX[k]);
    EXPECT_LT(std::fabs(MapAt(surface, xi, state.zoneRadius[k])), 0.002L) << "zone " << k;
  }
}

TEST(ImageRequestOf, OptionsStandOverTheSheetsKeys) {
  ReadingSets sets;
  sets.slitWidth = 0.1L;
  sets.knifeFromRight = true;
  sets.gratingLpi = 133.0L;
  ImageOptions options;
  ImageRequest request = ImageRequestOf(options, sets);
  EXPECT_EQ(request.sourceWidth, 0.1L);
  EXPECT_EQ(request.side, KnifeSide::right);
  EXPECT_EQ(request.gratingLpi, 133.0L);
  EXPECT_TRUE(request.knives.empty());
  options.ronchi = "100,-5";
  options.knives = {"2000", "2001.5,0.25"};
  options.defocus = "-3";
  options.pinhole = true;
  request = ImageRequestOf(options, sets);
  EXPECT_EQ(request.gratingLpi, 100.0L);
  EXPECT_EQ(*request.ronchiOffset, -5.0L);
  ASSERT_EQ(request.knives.size(), 2u);
  EXPECT_EQ(request.knives[1].first, 2001.5L);
  EXPECT_EQ(request.knives[1].second, 0.25L);
  EXPECT_EQ(request.defocusWaves, -3.0L);
  EXPECT_EQ(request.source, SourceShape::pinhole);
  EXPECT_EQ(request.sourceWidth, 0.1L);
}

}  // namespace
