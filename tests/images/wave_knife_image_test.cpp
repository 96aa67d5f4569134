// The wave-optics knife-edge image against the Hilbert transform of a row.
#include "images/wave_knife_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr ExtReal kLambda = 0.00055L;

RadialSurface Sphere(ExtReal bigR, ExtReal a, ExtReal bumpNm) {
  std::vector<ExtReal> r;
  for (int i = 0; i <= 200; ++i) r.push_back(a * ExtReal(i) / 200.0L);
  RadialSurface s = ConicSurface(r, bigR, 0.0L, 0.0L);
  // A smooth zonal bump at r = a / 2, 8 mm wide, bumpNm high.
  for (std::size_t i = 0; i < s.r.size(); ++i) {
    const ExtReal u = (s.r[i] - a / 2.0L) / 8.0L;
    const ExtReal g = bumpNm * 1e-6L * std::exp(-u * u);
    s.z[i] += g;
    s.slope[i] += g * (-2.0L * u / 8.0L);
  }
  return s;
}

// A perfect sphere with the knife on its centre cutting half the light: each
// row of the pupil, a window of half-width w, loses half its spectrum, which
// leaves the field (1 + i H)/2 with H the Hilbert transform of the window,
// H(x) = ln|(w + x)/(w - x)| / pi: intensity 1/4 in the middle, growing to a
// bright ring at the edge.
TEST(WaveKnifeEdgeImage, PerfectSphereAtItsCentreShowsTheHilbertShading) {
  const ExtReal bigR = 2000.0L, a = 100.0L;
  const RadialSurface sphere = Sphere(bigR, a, 0.0L);
  const KnifeSetup setup{bigR, bigR, 0.0L, 0.0L, SourceShape::point, KnifeSide::left};
  const int size = 200;
  const GreyImage image = WaveKnifeEdgeImage(sphere, 0.0L, setup, size, kLambda);
  const auto expected = [&](double x) {
    const double w = double(a);
    const double h = std::log(std::fabs((w + x) / (w - x))) / std::numbers::pi;
    return 255.0 * 0.25 * (1.0 + h * h);
  };
  // The row through the centre (pixel row 100 lies 0.5 mm below it).
  for (double x : {-60.5, -30.5, 0.5, 30.5, 60.5}) {
    const int i = int(x + 100.0 - 0.5);
    EXPECT_NEAR(double(image.At(i, 100)), expected(x), 5.0) << "x = " << x;
  }
  EXPECT_GT(image.At(198, 100), image.At(150, 100) + 40);  // the ring at the edge
}

// A zone 10 nm high, a fortieth of a wave of surface, shows in the shading.
TEST(WaveKnifeEdgeImage, ShowsAZoneFarBelowAQuarterWave) {
  const ExtReal bigR = 2000.0L, a = 100.0L;
  const KnifeSetup setup{bigR, bigR, 0.0L, 0.0L, SourceShape::point, KnifeSide::left};
  const GreyImage flat = WaveKnifeEdgeImage(Sphere(bigR, a, 0.0L), 0.0L, setup, 200, kLambda);
  const GreyImage zone = WaveKnifeEdgeImage(Sphere(bigR, a, 10.0L), 0.0L, setup, 200, kLambda);
  int largest = 0;
  for (std::size_t p = 0; p < flat.pixels.size(); ++p) {
    largest = std::max(largest, std::abs(int(flat.pixels[p]) - int(zone.pixels[p])));
  }
  EXPECT_GT(largest, 20);
}

// A knife at the mirror itself, and one far beyond any stand, still give a
// picture: the sampling is bounded, never a conversion out of range.
TEST(WaveKnifeEdgeImage, KnifeAtTheMirrorOrFarAwayStillGivesAPicture) {
  const RadialSurface sphere = Sphere(2000.0L, 100.0L, 0.0L);
  for (ExtReal at : {0.0L, 1e6L}) {
    const KnifeSetup setup{at, at, 0.0L, 0.0L, SourceShape::point, KnifeSide::left};
    const GreyImage image = WaveKnifeEdgeImage(sphere, 0.0L, setup, 40, kLambda);
    EXPECT_EQ(image.pixels.size(), 1600u);
  }
}

}  // namespace
