// Analytic mirrors whose knife-edge and Ronchi images follow from geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "images/knife_image.h"
#include "images/radial_map.h"
#include "images/ronchi_image.h"

namespace {

std::vector<ExtReal> Grid(ExtReal a, int n) {
  std::vector<ExtReal> r;
  for (int i = 0; i <= n; ++i) r.push_back(a * ExtReal(i) / ExtReal(n));
  return r;
}

// A sphere at its centre of curvature returns every ray to the centre: with
// the knife on the image the mirror is one even grey, half the slit passing.
TEST(KnifeEdgeImage, SphereAtItsCentreIsEvenGrey) {
  const ExtReal bigR = 2000.0L;
  const RadialSurface sphere = ConicSurface(Grid(100.0L, 100), bigR, 0.0L, 0.0L);
  for (ExtReal xi : RadialMap(sphere, bigR, bigR)) EXPECT_NEAR(double(xi), 0.0, 1e-9);
  const KnifeSetup setup{bigR, bigR, 0.0L, 0.05L, SourceShape::slit, KnifeSide::left};
  const GreyImage image = KnifeEdgeImage(sphere, 0.0L, setup, 60);
  for (int j = 0; j < 60; ++j) {
    for (int i = 0; i < 60; ++i) {
      const std::uint8_t v = image.At(i, j);
      // Half the slit passes: 127.5, rounded either way by a last bit of xi.
      EXPECT_TRUE(v == kImageGround || v == 127 || v == 128) << i << ", " << j << ": " << int(v);
    }
  }
  EXPECT_NEAR(image.At(30, 30), 128, 1);
}

// A paraboloid with a moving source at L nulls at rho0 = sqrt(2 R (L - R)):
// the normal of the zone rho meets the axis at R + rho^2 / (2 R) + z(rho), so
// the reflected ray returns through the knife there. The zones inside the
// ring have their centres of curvature before the source, so their light has
// crossed the axis at the knife (xi < 0); outside the ring it has not yet
// (the doughnut: each side of the ring lit on opposite sides).
TEST(KnifeEdgeImage, ParaboloidWithMovingSourceNullsAtItsZone) {
  const ExtReal bigR = 2000.0L;
  const ExtReal knife = bigR + 1.5L;
  const RadialSurface p = ConicSurface(Grid(100.0L, 1000), bigR, -1.0L, 0.0L);
  const std::vector<ExtReal> xi = RadialMap(p, knife, knife);
  // The exact null: the normal's axis crossing at z + R + rho^2/R ... solved
  // for rho by bisection on the exact ray.
  ExtReal lo = 1.0L, hi = 100.0L;
  for (int k = 0; k < 100; ++k) {
    const ExtReal mid = (lo + hi) / 2.0L;
    const ExtReal z = mid * mid / (2.0L * bigR);
    const ExtReal v = ReflectedCrossing(mid, z, mid / bigR, knife, knife);
    (v < 0.0L ? lo : hi) = mid;
  }
  const ExtReal rho0 = std::sqrt(2.0L * bigR * (knife - bigR));
  EXPECT_NEAR(double(lo), double(rho0), 0.05);  // the paraxial formula, to the sag's share
  EXPECT_LT(MapAt(p, xi, rho0 * 0.5L), 0.0L);
  EXPECT_GT(MapAt(p, xi, rho0 * 1.2L), 0.0L);
  const KnifeSetup setup{knife, knife, 0.0L, 0.0L, SourceShape::point, KnifeSide::left};
  const GreyImage image = KnifeEdgeImage(p, 0.0L, setup, 200);
  // Right of the centre (x > 0): dark inside the ring, lit outside; left the reverse.
  const int inner = 100 + int(0.5L * rho0 / 1.0L);
  const int outer = 100 + int(1.2L * rho0 / 1.0L);
  EXPECT_EQ(image.At(inner, 100), 0);
  EXPECT_EQ(image.At(outer, 100), 255);
  EXPECT_EQ(image.At(199 - inner, 100), 255);
  EXPECT_EQ(image.At(199 - outer, 100), 0);
}

// The knife's null of a zone: for a moving source the normal's crossing of
// the axis, z + rho / m (R + rho^2 / 2R beyond the vertex of a paraboloid);
// for a fixed source the plane where the zone's reflected ray crosses it.
TEST(AxisCrossing, IsWhereTheZonesLightCrossesTheAxis) {
  const ExtReal bigR = 2000.0L;
  for (ExtReal rho : {10.0L, 55.0L, 99.0L}) {
    const ExtReal z = rho * rho / (2.0L * bigR);
    const ExtReal m = rho / bigR;
    EXPECT_NEAR(double(AxisCrossing(rho, z, m, 0.0L, true)), double(bigR + z), 1e-12);
    const ExtReal l = AxisCrossing(rho, z, m, bigR, false);
    EXPECT_NEAR(double(ReflectedCrossing(rho, z, m, bigR, l)), 0.0, 1e-12);
    EXPECT_GT(l, bigR);  // a paraboloid's outer zones focus beyond its centre
  }
}

TEST(PassedShare, SlitPinholeAndPoint) {
  KnifeSetup s{0.0L, 0.0L, 0.1L, 0.2L, SourceShape::slit, KnifeSide::left};
  EXPECT_DOUBLE_EQ(PassedShare(0.1L, s), 0.5);
  EXPECT_DOUBLE_EQ(PassedShare(0.15L, s), 0.75);
  EXPECT_DOUBLE_EQ(PassedShare(0.5L, s), 1.0);
  s.side = KnifeSide::right;
  EXPECT_DOUBLE_EQ(PassedShare(0.15L, s), 0.25);
  s.source = SourceShape::pinhole;
  s.side = KnifeSide::left;
  EXPECT_NEAR(PassedShare(0.1L, s), 0.5, 1e-15);
  // Half the radius past the edge: the segment's share 1/2 + (t sqrt(1-t^2) + asin t)/pi.
  EXPECT_NEAR(PassedShare(0.15L, s), 0.5 + (0.5 * std::sqrt(0.75) + std::asin(0.5)) / M_PI, 1e-15);
  s.source = SourceShape::point;
  EXPECT_EQ(PassedShare(0.2L, s), 1.0);
  EXPECT_EQ(PassedShare(0.0L, s), 0.0);
}

// The edges of the grating's bars as seen across the mirror's horizontal
// diameter: where xi / period crosses 1/4 + k/2.
std::vector<ExtReal> BandEdges(const RadialSurface& s, const std::vector<ExtReal>& xi,
                               ExtReal period) {
  std::vector<ExtReal> edges;
  for (std::size_t i = 1; i < s.r.size(); ++i) {
    const ExtReal a = xi[i - 1] / period - 0.25L;
    const ExtReal b = xi[i] / period - 0.25L;
    const ExtReal ka = std::floor(a * 2.0L);
    const ExtReal kb = std::floor(b * 2.0L);
    if (ka != kb) {
      const ExtReal level = std::max(ka, kb) / 2.0L;
      edges.push_back(s.r[i - 1] + (s.r[i] - s.r[i - 1]) * (level - a) / (b - a));
    }
  }
  return edges;
}

// A sphere's Ronchi bands are straight and equally spaced: with a moving
// source d inside the centre the ray crosses the grating at xi = 2 d x / R to
// first order, 2 d D / (R p) periods across the diameter D.
TEST(RonchiImage, SphereBandsAreEquallySpaced) {
  const ExtReal bigR = 2000.0L, d = 8.0L, period = 0.254L, a = 100.0L;
  const RadialSurface sphere = ConicSurface(Grid(a, 2000), bigR, 0.0L, 0.0L);
  const std::vector<ExtReal> xi = RadialMap(sphere, bigR - d, bigR - d);
  const ExtReal periods = 2.0L * (xi.back() - xi.front()) / period;
  EXPECT_NEAR(double(periods), double(2.0L * d * 2.0L * a / (bigR * period)), 0.01);
  const std::vector<ExtReal> edges = BandEdges(sphere, xi, period);
  ASSERT_GE(edges.size(), 4u);
  const ExtReal spacing = edges[1] - edges[0];
  for (std::size_t k = 1; k < edges.size(); ++k) {
    EXPECT_NEAR(double(edges[k] - edges[k - 1]), double(spacing), 0.005 * double(spacing));
  }
  // Straight: a bar edge sits at the same x along the vertical through the image.
  RonchiSetup setup{bigR - d, bigR - d, period, false};
  const GreyImage image = RonchiImage(sphere, 0.0L, setup, 400);
  int changes = 0;
  for (int i = 1; i < 400; ++i) changes += (image.At(i, 200) > 127) != (image.At(i - 1, 200) > 127);
  int changesHigh = 0;
  for (int i = 1; i < 400; ++i)
    changesHigh += (image.At(i, 60) > 127) != (image.At(i - 1, 60) > 127);
  EXPECT_GE(changes, changesHigh);
}

// A 12" f/5 paraboloid, 100 lines per inch 0.3" inside its centre of
// curvature, source moving with the grating: the band edges across the
// radius as a published calculator gives them in its 0.048" pixels.
TEST(RonchiImage, TwelveInchParaboloidMatchesThePublishedBands) {
  const ExtReal inch = 25.4L;
  const ExtReal bigR = 120.0L * inch;
  const RadialSurface p = ConicSurface(Grid(6.0L * inch, 6000), bigR, -1.0L, 0.0L);
  const ExtReal l = bigR - 0.3L * inch;
  const std::vector<ExtReal> xi = RadialMap(p, l, l);
  const std::vector<ExtReal> edges = BandEdges(p, xi, inch / 100.0L);
  const double published[] = {0.528, 1.488, 2.352, 3.12, 3.792, 4.368, 4.896, 5.376, 5.808};
  ASSERT_GE(edges.size(), 9u);
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(double(edges[k] / inch), published[k], 0.05) << "edge " << k;
  }
}

}  // namespace
