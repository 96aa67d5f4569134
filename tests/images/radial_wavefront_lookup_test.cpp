#include "images/radial_wavefront_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "images/radial_wavefront.h"
#include "support/same_bits.h"

namespace {

struct Case {
  std::string name;
  RadialWavefront wavefront;
};

// A reduction's grid from b to a: 1 mm apart, a shorter last step.
RadialWavefront Grid(ExtReal b, ExtReal a) {
  std::vector<ExtReal> r;
  std::vector<ExtReal> e;
  for (ExtReal y = b; y <= a; y = y + 1.0L) r.push_back(y);
  if (r.back() != a) r.push_back(a);
  for (ExtReal y : r) e.push_back(1e-5L * std::sin(y / 7.0L) + 1e-9L * y * y);
  return WavefrontOfSurfaceError(r, e, 550e-6L);
}

std::vector<Case> Cases() {
  return {
      {"16-inch grid", Grid(0.0L, 203.2L)},
      {"holed grid", Grid(31.75L, 152.4L)},
      {"grid ending on a whole step", Grid(0.0L, 50.0L)},
      {"two samples", {{0.2L, 1.0L}, {0.5L, -0.25L}}},
      {"uneven samples",
       {{0.0L, 0.001L, 0.4L, 0.41L, 0.9L, 1.0L}, {1.0L, 2.0L, -3.0L, 4.0L, 0.5L, 0.0L}}},
      {"repeated sample", {{0.0L, 0.3L, 0.3L, 0.6L, 1.0L}, {0.0L, 1.0L, 2.0L, 3.0L, 4.0L}}},
      {"one sample", {{1.0L}, {0.25L}}},
      {"empty", {}},
  };
}

// Every sample, its neighbouring values in both directions, points between
// the samples, both ends and beyond, in rising and then falling order.
std::vector<ExtReal> Radii(const RadialWavefront& w) {
  std::vector<ExtReal> t{-1.0L, 0.0L, 2.0L, std::numeric_limits<ExtReal>::infinity()};
  for (std::size_t i = 0; i < w.rho.size(); ++i) {
    const ExtReal r = w.rho[i];
    t.push_back(r);
    t.push_back(std::nextafter(r, 2.0L));
    t.push_back(std::nextafter(r, -2.0L));
    if (i + 1 < w.rho.size()) {
      for (int k = 1; k < 8; ++k) t.push_back(r + (w.rho[i + 1] - r) * ExtReal(k) / 8.0L);
    }
  }
  const std::size_t rising = t.size();
  for (std::size_t i = rising; i-- > 0;) t.push_back(t[i]);
  return t;
}

TEST(RadialWavefrontLookup, ReadsTheSameBitsAsAt) {
  for (const Case& c : Cases()) {
    const RadialWavefrontLookup lookup(c.wavefront);
    for (ExtReal t : Radii(c.wavefront)) {
      const ExtReal want = c.wavefront.At(t);
      const ExtReal got = lookup.At(t);
      EXPECT_TRUE(SameBits(got, want)) << c.name << " at t = " << double(t) << ": " << double(got)
                                       << " instead of " << double(want);
    }
  }
}

// Both readers take a NaN radius as NaN, without reading past the samples
// (the search finds no interval for it).
TEST(RadialWavefrontLookup, ReadsNaNAsNaN) {
  const RadialWavefront w = Grid(0.0L, 20.0L);
  EXPECT_TRUE(std::isnan(RadialWavefrontLookup(w).At(std::numeric_limits<ExtReal>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(w.At(std::numeric_limits<ExtReal>::quiet_NaN())));
}

}  // namespace
