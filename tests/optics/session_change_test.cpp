// What changed between two profiles and the least glass it took: the sphere
// taken to a paraboloid in closed form, rings from exact ray geometry, and a
// session against itself.
#include "optics/session_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/exact_mirror.h"
#include "support/exact_reduction.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;

// A profile from a height function on a 1 mm grid from 0 to a, the edge last.
ProfileCurve Curve(ExtReal a, ExtReal (*height)(ExtReal, ExtReal), ExtReal R) {
  ProfileCurve p;
  for (ExtReal r = 0.0L; r < a - 0.5L; r += 1.0L) p.r.push_back(r);
  p.r.push_back(a);
  for (ExtReal r : p.r) p.z.push_back(height(R, r));
  return p;
}
ExtReal Sphere(ExtReal R, ExtReal r) { return R - std::sqrt(R * R - r * r); }
ExtReal Paraboloid(ExtReal R, ExtReal r) { return r * r / (2.0L * R); }

// The least glass from a sphere to a paraboloid of free focus is
// (r² − a²/2)²/(8R³): untouched at 70.7 % of the radius, πa⁶/(96R³) in all.
TEST(GlassRemovalTest, SphereToParaboloidTakesTheClosedFormGlass) {
  struct Mirror {
    ExtReal a, R, volume;  // volume: the stated figure, mm³, 0 to skip
  };
  for (const Mirror m : {Mirror{101.6L, 2438.4L, 2.483L}, Mirror{155.0L, 3477.0L, 0.0L},
                         Mirror{75.0L, 1200.0L, 0.0L}}) {
    const GlassRemoval glass =
        GlassRemovedBetween(OnCommonGrid(Curve(m.a, Sphere, m.R), Curve(m.a, Paraboloid, m.R)));
    const ExtReal closedForm = kPi * std::pow(m.a, 6.0L) / (96.0L * std::pow(m.R, 3.0L));
    EXPECT_NEAR(double(glass.volume / closedForm), 1.0, 0.01) << double(m.a);
    if (m.volume > 0.0L) {
      EXPECT_NEAR(double(glass.volume), double(m.volume), 0.01 * double(m.volume));
    }
    const ExtReal zone = 0.5L * (glass.untouchedFrom + glass.untouchedTo) / m.a;
    EXPECT_NEAR(double(zone / std::sqrt(0.5L)), 1.0, 0.01) << double(m.a);
    EXPECT_LT(glass.untouchedTo - glass.untouchedFrom, 1.5L);
    // The deepest glass is a⁴/(32R³) at the centre and the edge in closed
    // form, some per cent more at the edge from the real sphere's r⁶ term.
    EXPECT_NEAR(double(glass.depth / (std::pow(m.a, 4.0L) / (32.0L * std::pow(m.R, 3.0L)))), 1.02,
                0.02);
    EXPECT_TRUE(glass.depthRadius == 0.0L || glass.depthRadius == m.a);
    for (ExtReal v : glass.removal) EXPECT_GE(v, 0.0L);
  }
}

// Removal of c + b·r² alone (a refocus) is no glass at all.
TEST(GlassRemovalTest, AChangeOfFocusAndPistonTakesNoGlass) {
  ProfileCurve a = Curve(100.0L, Paraboloid, 2000.0L), b = a;
  for (std::size_t i = 0; i < b.z.size(); ++i) b.z[i] += 0.001L - 3e-7L * b.r[i] * b.r[i];
  const GlassRemoval glass = GlassRemovedBetween(OnCommonGrid(a, b));
  EXPECT_NEAR(double(glass.volume), 0.0, 1e-9);
  const ProfileChange change = ChangeBetween(OnCommonGrid(a, b));
  EXPECT_NEAR(double(change.pv), 0.0, 1e-12);
}

MirrorShape Ringed(ExtReal heightNm) {
  MirrorShape m = exact_reduction::F5Conic(-1.0L);
  m.ringHeight = heightNm * 1e-6L;
  m.ringRadius = 60.0L;
  m.ringWidth = 10.0L;
  return m;
}

// A paraboloid with a 50 nm ring, then with a 30 nm ring: the change is the
// 20 nm ring taken off (less its c + b·r²) within the method's own error, and
// the glass is that ring's.
TEST(SessionChangeTest, TwoRingsGiveTheRingTheyDifferBy) {
  const std::vector<ExtReal> zones = {8.0L,  16.0L, 24.0L, 32.0L, 40.0L, 46.0L, 52.0L,
                                      58.0L, 64.0L, 70.0L, 76.0L, 84.0L, 92.0L, 98.0L};
  const ReductionState a =
      exact_reduction::ReduceExactReadings(Ringed(50.0L), TestKind::foucault, 0.0L, zones);
  const ReductionState b =
      exact_reduction::ReduceExactReadings(Ringed(30.0L), TestKind::foucault, 0.0L, zones);
  const CommonProfiles common = OnCommonGrid(ProfileOf(a), ProfileOf(b));
  const ProfileChange change = ChangeBetween(common);
  // The exact change, less its own least-squares c + b·r².
  CommonProfiles exact = common;
  for (std::size_t i = 0; i < exact.r.size(); ++i) {
    exact.za[i] = SurfaceHeight(Ringed(50.0L), exact.r[i]);
    exact.zb[i] = SurfaceHeight(Ringed(30.0L), exact.r[i]);
  }
  const ProfileChange truth = ChangeBetween(exact);
  const ExtReal methodError = exact_reduction::ProfileError(a, Ringed(50.0L)) +
                              exact_reduction::ProfileError(b, Ringed(30.0L));
  ExtReal worst = 0.0L;
  for (std::size_t i = 0; i < change.change.size(); ++i) {
    worst = std::fmax(worst, std::fabs(change.change[i] - truth.change[i]));
  }
  EXPECT_LE(worst, 2.0L * methodError + 1e-6L);
  EXPECT_NEAR(double(change.pv * 1e6L), double(truth.pv * 1e6L), 4.0);
  // Lowest at the ring, by about the 20 nm taken off it.
  EXPECT_LT(MeanChangeOver(change, 55.0L, 65.0L) * 1e6L, -10.0L);
  const GlassRemoval glass = GlassRemovedBetween(common);
  const GlassRemoval exactGlass = GlassRemovedBetween(exact);
  EXPECT_NEAR(double(glass.depthRadius), 60.0, 3.0);
  EXPECT_NEAR(double(glass.volume / exactGlass.volume), 1.0, 0.15);
}

TEST(SessionChangeTest, ASessionAgainstItselfChangesNothing) {
  const ReductionState a = exact_reduction::ReduceExactReadings(Ringed(30.0L), TestKind::foucault,
                                                                0.0L, exact_reduction::kNineZones);
  const CommonProfiles common = OnCommonGrid(ProfileOf(a), ProfileOf(a));
  const ProfileChange change = ChangeBetween(common);
  EXPECT_EQ(change.pv, 0.0L);
  EXPECT_EQ(change.rms, 0.0L);
  EXPECT_EQ(GlassRemovedBetween(common).volume, 0.0L);
}

TEST(SessionChangeTest, ProfilesThatDoNotOverlapHaveNoCommonGrid) {
  ProfileCurve a{{0.0L, 1.0L}, {0.0L, 0.0L}}, b{{5.0L, 6.0L, 7.0L}, {0.0L, 0.0L, 0.0L}};
  EXPECT_TRUE(OnCommonGrid(a, b).r.empty());
  EXPECT_TRUE(ChangeBetween(OnCommonGrid(a, b)).change.empty());
  EXPECT_EQ(LeastGlass({}, {}).volume, 0.0L);
}

}  // namespace
