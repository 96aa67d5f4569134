// The surface equation of each test at points of a paraboloid whose located
// points follow from its geometry, and the wiring of the reading fits into it.
#include "reduction/surface_rhs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reduction/reading_fit.h"
#include "reduction_fixture.h"

namespace {

constexpr ExtReal kR = 2000.0L;  // vertex radius of curvature of the paraboloid
// The models take a few roundings in each term; the reflected-ray references
// as many.
constexpr ExtReal kRelTolerance = 16.0L * kEps;

struct Vec2 {
  ExtReal r;
  ExtReal z;
};
Vec2 operator-(Vec2 a, Vec2 b) { return {a.r - b.r, a.z - b.z}; }
Vec2 operator+(Vec2 a, Vec2 b) { return {a.r + b.r, a.z + b.z}; }
Vec2 operator*(ExtReal k, Vec2 a) { return {k * a.r, k * a.z}; }
ExtReal Dot(Vec2 a, Vec2 b) { return a.r * b.r + a.z * b.z; }
ExtReal Norm(Vec2 a) { return std::sqrt(Dot(a, a)); }

// A point of the paraboloid z = r^2/(2R) and its slope and curvature.
struct SurfacePoint {
  Vec2 at;
  ExtReal u;   // dz/dr
  ExtReal zz;  // d2z/dr2
};
SurfacePoint Paraboloid(ExtReal r) { return {{r, r * r / (2.0L * kR)}, r / kR, 1.0L / kR}; }

// The ray from the source (0, r0) reflected at the surface point: unit
// direction and the distance from the source.
struct Reflection {
  Vec2 direction;
  ExtReal sourceDistance;
  ExtReal cosIncidence;
};
Reflection Reflect(const SurfacePoint& p, ExtReal r0) {
  const Vec2 incident = p.at - Vec2{0.0L, r0};
  const ExtReal s = Norm(incident);
  const Vec2 i = (1.0L / s) * incident;
  const Vec2 n = (1.0L / std::sqrt(p.u * p.u + 1.0L)) * Vec2{-p.u, 1.0L};
  const ExtReal in = Dot(i, n);
  return {i - (2.0L * in) * n, s, std::fabs(in)};
}

// The state vector at the surface point, moments all 0 (they never feed back).
FixedArray<ExtReal, 8> StateAt(const SurfacePoint& p) {
  FixedArray<ExtReal, 8> y;
  y.fill(0.0L);
  y[1] = p.at.z;
  y[8] = p.u;
  return y;
}

void ExpectRelNear(ExtReal actual, ExtReal expected, const char* what) {
  EXPECT_EXT_NEAR(actual, expected, std::fabs(expected) * kRelTolerance) << what;
}

class SurfaceModel : public FloatingPointFaultFree {};

// Each row places the located point (Y, X) where the test finds it for the
// paraboloid; the model must return the paraboloid's slope r/R, or for the
// poor man's caustic test its curvature 1/R.
TEST_F(SurfaceModel, ReturnsTheParaboloidsSlopeOrCurvatureForEveryTestAndSource) {
  struct Row {
    const char* name;
    TestKind testKind;
    ExtReal sourceDistance;
    // (Y, X) of the zone at the surface point
    Vec2 (*located)(const SurfacePoint& p, ExtReal r0);
  };
  const Row rows[] = {
      {"moving Foucault: the normal meets the axis at R + r^2/(2R)", TestKind::foucault, 0.0L,
       [](const SurfacePoint& p, ExtReal) {
         return Vec2{0.0L, kR + p.at.r * p.at.r / (2.0L * kR)};
       }},
      {"moving caustic: the evolute point beyond the axis", TestKind::caustic, 0.0L,
       [](const SurfacePoint& p, ExtReal) {
         const ExtReal r = p.at.r;
         return Vec2{-r * r * r / (kR * kR), kR + 3.0L * r * r / (2.0L * kR)};
       }},
      {"moving poor man's caustic: the centre of curvature", TestKind::poorMan, 0.0L,
       [](const SurfacePoint& p, ExtReal) {
         return Vec2{0.0L, kR + 3.0L * p.at.r * p.at.r / (2.0L * kR)};
       }},
      {"fixed Foucault: the reflected ray meets the axis", TestKind::foucault, 1950.0L,
       [](const SurfacePoint& p, ExtReal r0) {
         const Reflection ray = Reflect(p, r0);
         const ExtReal t = -p.at.r / ray.direction.r;
         return Vec2{0.0L, p.at.z + t * ray.direction.z};
       }},
      {"fixed caustic: a point of the reflected ray beyond the axis", TestKind::caustic, 2100.0L,
       [](const SurfacePoint& p, ExtReal r0) {
         const Reflection ray = Reflect(p, r0);
         const ExtReal t = -1.2L * p.at.r / ray.direction.r;
         return p.at + t * ray.direction;
       }},
      {"fixed poor man's caustic: the tangential focus", TestKind::poorMan, 1950.0L,
       [](const SurfacePoint& p, ExtReal r0) {
         const Reflection ray = Reflect(p, r0);
         const ExtReal v = std::sqrt(p.u * p.u + 1.0L);
         const ExtReal rho = v * v * v / p.zz;
         const ExtReal d = 1.0L / (2.0L / (rho * ray.cosIncidence) - 1.0L / ray.sourceDistance);
         return Vec2{0.0L, p.at.z + d * ray.direction.z};
       }},
  };
  for (const Row& row : rows) {
    for (ExtReal r : {10.0L, 60.0L, 150.0L}) {
      SCOPED_TRACE(testing::Message() << row.name << ", r = " << double(r));
      MirrorSetup setup;
      setup.testKind = row.testKind;
      setup.sourceDistance = row.sourceDistance;
      setup.zoneRadius = {1.0L, 2.0L};
      setup.capX = {kR, kR};
      ReductionState state = MakeState(setup);
      const SurfacePoint p = Paraboloid(r);
      const Vec2 k = row.located(p, row.sourceDistance);
      FixedArray<ExtReal, 8> y = StateAt(p);
      FixedArray<ExtReal, 8> dy;
      dy.fill(0.0L);
      SurfaceDerivatives(state, r, k.z, k.r, y, dy);
      if (row.testKind == TestKind::poorMan) {
        EXPECT_EQ(dy[1], p.u) << "the height's derivative is the slope";
        ExpectRelNear(dy[8], p.zz, "curvature");
      } else {
        ExpectRelNear(dy[1], p.u, "slope");
      }
      const ExtReal z = p.at.z;
      ExpectRelNear(dy[2], z, "z");
      ExpectRelNear(dy[3], z * r, "z r");
      ExpectRelNear(dy[4], z * r * r, "z r^2");
      ExpectRelNear(dy[5], z * r * r * r, "z r^3");
      ExpectRelNear(dy[6], z * r * r * r * r, "z r^4");
      ExpectRelNear(dy[7], z * z * r, "z^2 r");
    }
  }
}

TEST_F(SurfaceModel, AFixedSourceAtTheLocatedPointActsAsAMovingOne) {
  const SurfacePoint p = Paraboloid(75.0L);
  const ExtReal capX = kR + 75.0L * 75.0L / (2.0L * kR);
  MirrorSetup setup;
  setup.sourceDistance = capX;
  setup.zoneRadius = {1.0L, 2.0L};
  setup.capX = {kR, kR};
  ReductionState state = MakeState(setup);
  FixedArray<ExtReal, 8> y = StateAt(p);
  FixedArray<ExtReal, 8> dy;
  SurfaceDerivatives(state, p.at.r, capX, 0.0L, y, dy);
  ExpectRelNear(dy[1], p.at.r / (capX - p.at.z), "slope");
}

TEST_F(SurfaceModel, GivesZeroSlopeOnTheAxisForFoucaultAndCausticTests) {
  for (TestKind testKind : {TestKind::foucault, TestKind::caustic}) {
    for (ExtReal r0 : {0.0L, 1900.0L}) {
      SCOPED_TRACE(testing::Message() << "test " << int(testKind) << ", source " << double(r0));
      MirrorSetup setup;
      setup.testKind = testKind;
      setup.sourceDistance = r0;
      setup.zoneRadius = {1.0L, 2.0L};
      setup.capX = {kR, kR};
      ReductionState state = MakeState(setup);
      FixedArray<ExtReal, 8> y;
      y.fill(0.0L);
      FixedArray<ExtReal, 8> dy;
      dy.fill(1.0L);
      SurfaceDerivatives(state, 0.0L, kR, 0.0L, y, dy);
      EXPECT_EQ(dy[1], 0.0L);
    }
  }
}

// Readings of the paraboloid that are exact in the fit's own power of r are
// reproduced by the fits, so the right-hand side returns the exact slope or
// curvature between the zones too.
TEST_F(SurfaceModel, ReadsTheLocatedPointFromTheFitsInEachTestsPower) {
  const ExtReal zones[] = {20.0L, 45.0L, 70.0L, 95.0L};
  struct Row {
    TestKind testKind;
    ExtReal (*capX)(ExtReal r);
    ExtReal (*capY)(ExtReal r);
    // expected dy[1] (or dy[8]) at r for the surface point of the paraboloid
    ExtReal (*expected)(ExtReal r);
  };
  const Row rows[] = {
      // Foucault readings are fitted in r: a reading linear in r gives the
      // slope towards that axial point.
      {TestKind::foucault, [](ExtReal r) { return kR + 0.01L * r; }, [](ExtReal) { return 0.0L; },
       [](ExtReal r) { return r / (kR + 0.01L * r - r * r / (2.0L * kR)); }},
      {TestKind::caustic, [](ExtReal r) { return kR + 3.0L * r * r / (2.0L * kR); },
       [](ExtReal r) { return -r * r * r / (kR * kR); }, [](ExtReal r) { return r / kR; }},
      {TestKind::poorMan, [](ExtReal r) { return kR + 3.0L * r * r / (2.0L * kR); },
       [](ExtReal) { return 0.0L; }, [](ExtReal) { return 1.0L / kR; }},
  };
  for (const Row& row : rows) {
    MirrorSetup setup;
    setup.testKind = row.testKind;
    setup.outerRadius = 101.6L;
    for (ExtReal r : zones) {
      setup.zoneRadius.push_back(r);
      setup.capX.push_back(row.capX(r));
      setup.capY.push_back(row.capY(r));
    }
    ReductionState state = MakeState(setup);
    FitTestReadings(state);
    for (ExtReal r : {0.0L, 5.0L, 33.0L, 80.5L, 101.6L}) {
      SCOPED_TRACE(testing::Message() << "test " << int(row.testKind) << ", r = " << double(r));
      const SurfacePoint p = Paraboloid(r);
      FixedArray<ExtReal, 8> y = StateAt(p);
      FixedArray<ExtReal, 8> dy;
      dy.fill(0.0L);
      SurfaceRhs(state, r, y, dy);
      const ExtReal expected = row.expected(r);
      // The fitted readings carry the rounding of the fit; near the axis the
      // expected slope is small, so the scale includes the curvature.
      const ExtReal tolerance = 100.0L * kEps * (std::fabs(expected) + 1.0L / kR);
      if (row.testKind == TestKind::poorMan) {
        EXPECT_EXT_NEAR(dy[8], expected, tolerance);
      } else {
        EXPECT_EXT_NEAR(dy[1], expected, tolerance);
      }
    }
  }
}

TEST_F(SurfaceModel, SevenComponentsLeaveTheEighthUntouched) {
  constexpr ExtReal kSentinel = 12345.678L;
  for (TestKind testKind : {TestKind::foucault, TestKind::caustic}) {
    for (ExtReal r0 : {0.0L, 1900.0L}) {
      SCOPED_TRACE(testing::Message() << "test " << int(testKind) << ", source " << double(r0));
      EXPECT_EQ(SurfaceComponentCount(testKind), 7);
      MirrorSetup setup;
      setup.testKind = testKind;
      setup.sourceDistance = r0;
      setup.zoneRadius = {20.0L, 70.0L};
      setup.capX = {kR, kR + 1.0L};
      setup.capY = {-0.002L, -0.08L};
      ReductionState state = MakeState(setup);
      FitTestReadings(state);
      // Only seven components exist in the state; an eighth read would be
      // caught by the checked index in debug and sanitizer builds.
      FixedArray<ExtReal, 7> y;
      y.fill(0.0L);
      y[1] = 0.5L;
      FixedArray<ExtReal, 8> dy;
      dy.fill(kSentinel);
      SurfaceRhs(state, 50.0L, y, dy);
      EXPECT_EQ(dy[8], kSentinel);
      EXPECT_NE(dy[1], kSentinel);
    }
  }
  EXPECT_EQ(SurfaceComponentCount(TestKind::poorMan), 8);
}

}  // namespace
