// Readings of the best-fit parabola against ray geometry worked out here in
// plain two-dimensional form: the law of reflection applied to the source ray,
// and the tangential focus found as the meeting point of two neighbouring
// reflected rays.
#include "optics/parabola_readings.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "optics_test_states.h"
#include "runtime/fp_traps.h"
#include "support/exact_mirror.h"

namespace {

using optics_test::SetParabola;

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();

struct Point {
  ExtReal x;  // axial
  ExtReal y;  // lateral
};

// The parabola X = c2 y^2 + c0 and the ray reflected at its point of radius y.
struct Reflection {
  Point at;
  Point direction;
};

Reflection ReflectSourceRay(ExtReal c2, ExtReal c0, ExtReal source, ExtReal y) {
  const Point at{c2 * y * y + c0, y};
  const ExtReal slope = 2.0L * c2 * y;
  // Unit normal of X - c2 y^2 = c0, and the incident direction source -> mirror.
  const ExtReal norm = std::hypot(1.0L, slope);
  const Point n{1.0L / norm, -slope / norm};
  const Point d{at.x - source, at.y};
  const ExtReal dn = d.x * n.x + d.y * n.y;
  return {at, {d.x - 2.0L * dn * n.x, d.y - 2.0L * dn * n.y}};
}

// Where two rays meet (Cramer's rule on p1 + t1 d1 = p2 + t2 d2).
Point Intersect(const Reflection& one, const Reflection& two) {
  const ExtReal det = one.direction.x * (-two.direction.y) - (-two.direction.x) * one.direction.y;
  const ExtReal bx = two.at.x - one.at.x;
  const ExtReal by = two.at.y - one.at.y;
  const ExtReal t1 = (bx * (-two.direction.y) - (-two.direction.x) * by) / det;
  return {one.at.x + t1 * one.direction.x, one.at.y + t1 * one.direction.y};
}

// The tangential focus of the zone: neighbouring rays meet there to second
// order in their separation; Richardson's step removes that term.
Point TangentialFocus(ExtReal c2, ExtReal c0, ExtReal source, ExtReal y) {
  auto meet = [&](ExtReal h) {
    return Intersect(ReflectSourceRay(c2, c0, source, y - h),
                     ReflectSourceRay(c2, c0, source, y + h));
  };
  const Point coarse = meet(2e-3L);
  const Point fine = meet(1e-3L);
  return {(4.0L * fine.x - coarse.x) / 3.0L, (4.0L * fine.y - coarse.y) / 3.0L};
}

ReductionState MakeParabola(ExtReal bigR, ExtReal c0, TestKind kind, SourceMode mode,
                            ExtReal source) {
  ReductionState state;
  SetParabola(state, 0.5L / bigR, c0);
  state.testKind = kind;
  state.sourceMode = mode;
  state.sourceDistance = source;
  return state;
}

ParabolaReading ReadingsAt(const ReductionState& state, ExtReal y) {
  const ExtReal hp = state.parabolaC2 * (y * y) + state.parabolaC0;
  const ExtReal m = 2.0L * state.parabolaC2 * y;
  return ParabolaReadings(state, state.curvatureRadius, y, hp, m);
}

struct GeometryCase {
  ExtReal bigR;
  ExtReal c0;
  ExtReal source;  // in units of R
  ExtReal y;
};

// A slow and a fast mirror, sources inside, at and beyond the centre of
// curvature, small and large zones.
constexpr GeometryCase kGeometryCases[] = {
    {2400.0L, 0.0L, 1.0L, 5.0L},     {2400.0L, 0.0L, 1.0L, 100.0L}, {2400.0L, -0.3L, 0.6L, 37.5L},
    {2400.0L, 0.0L, 1.5L, 100.0L},   {2400.0L, 0.0L, 0.98L, 60.0L}, {1000.0L, 0.0L, 1.0L, 250.0L},
    {1000.0L, -1.25L, 1.2L, 180.0L}, {1000.0L, 0.0L, 3.0L, 250.0L},
};

TEST(ParabolaReadings, FixedSourceKnifeEdgeReadingIsWhereTheReflectedRayCrossesTheAxis) {
  for (const GeometryCase& c : kGeometryCases) {
    SCOPED_TRACE(testing::Message() << "R = " << double(c.bigR) << ", source " << double(c.source)
                                    << " R, y = " << double(c.y));
    const ExtReal source = c.source * c.bigR;
    const ReductionState state =
        MakeParabola(c.bigR, c.c0, TestKind::foucault, SourceMode::fixed, source);
    const Reflection ray = ReflectSourceRay(state.parabolaC2, c.c0, source, c.y);
    const ExtReal crossing = ray.at.x - ray.at.y * ray.direction.x / ray.direction.y;
    const ParabolaReading reading = ReadingsAt(state, c.y);
    EXPECT_EXT_NEAR(reading.pCapX, crossing - c.bigR, 1e6L * kEps * c.bigR);
    EXPECT_EQ(reading.pCapY, 0.0L);
  }
}

TEST(ParabolaReadings, FixedSourceCausticReadingIsTheTangentialFocus) {
  // Richardson's estimate from rays 1 and 2 um apart is good to about 1e-9 of
  // the focal distance.
  for (const GeometryCase& c : kGeometryCases) {
    SCOPED_TRACE(testing::Message() << "R = " << double(c.bigR) << ", source " << double(c.source)
                                    << " R, y = " << double(c.y));
    const ExtReal source = c.source * c.bigR;
    const ReductionState caustic =
        MakeParabola(c.bigR, c.c0, TestKind::caustic, SourceMode::fixed, source);
    const Point focus = TangentialFocus(caustic.parabolaC2, c.c0, source, c.y);
    const ParabolaReading reading = ReadingsAt(caustic, c.y);
    const ExtReal tolerance = 1e-9L * c.bigR;
    EXPECT_EXT_NEAR(reading.pCapX, focus.x - c.bigR, tolerance);
    EXPECT_EXT_NEAR(reading.pCapY, focus.y, tolerance);

    // The poor man's caustic locates the same point along the axis only.
    const ReductionState poorMan =
        MakeParabola(c.bigR, c.c0, TestKind::poorMan, SourceMode::fixed, source);
    const ParabolaReading axial = ReadingsAt(poorMan, c.y);
    EXPECT_EQ(axial.pCapX, reading.pCapX);
    EXPECT_EQ(axial.pCapY, 0.0L);
  }
}

TEST(ParabolaReadings, DistantSourceFocusesEveryZoneAtTheFocalPoint) {
  // A paraboloid images an axial point at infinity perfectly: every zone's ray
  // and its tangential focus lie at the focus c0 + R/2. A source 1e12 mm away
  // moves the image by about F^2/1e12, below 1e-6 mm.
  const ExtReal bigR = 1000.0L;
  const ExtReal c0 = -0.5L;
  const ExtReal source = 1e12L;
  for (ExtReal y : {10.0L, 125.0L, 250.0L}) {
    SCOPED_TRACE(testing::Message() << "y = " << double(y));
    const ExtReal focus = c0 + bigR / 2.0L - bigR;
    const ParabolaReading knifeEdge =
        ReadingsAt(MakeParabola(bigR, c0, TestKind::foucault, SourceMode::fixed, source), y);
    EXPECT_EXT_NEAR(knifeEdge.pCapX, focus, 1e-6L);
    const ParabolaReading caustic =
        ReadingsAt(MakeParabola(bigR, c0, TestKind::caustic, SourceMode::fixed, source), y);
    EXPECT_EXT_NEAR(caustic.pCapX, focus, 1e-6L);
    EXPECT_EXT_NEAR(caustic.pCapY, 0.0L, 1e-6L);
  }
}

TEST(ParabolaReadings, FixedSourceWhereTheZoneNormalMeetsTheAxisReadsLikeAMovingSource) {
  // A source placed at hp + R sends the zone's light back along its normal,
  // which is what a source moving with the knife-edge does.
  const ExtReal bigR = 1000.0L;
  const ExtReal c0 = -0.25L;
  const ReductionState moving =
      MakeParabola(bigR, c0, TestKind::foucault, SourceMode::moving, 0.0L);
  for (ExtReal y : {3.0L, 80.0L, 250.0L}) {
    SCOPED_TRACE(testing::Message() << "y = " << double(y));
    const ExtReal hp = moving.parabolaC2 * (y * y) + c0;
    const ReductionState fixed =
        MakeParabola(bigR, c0, TestKind::foucault, SourceMode::fixed, hp + bigR);
    const ParabolaReading reading = ReadingsAt(fixed, y);
    EXPECT_EXT_NEAR(reading.pCapX, ReadingsAt(moving, y).pCapX, 1e4L * kEps * bigR);
    EXPECT_EXT_NEAR(reading.pCapX, hp, 1e4L * kEps * bigR);
  }
}

TEST(ParabolaReadings, FixedSourceAtTheCentreDoublesTheMovingSourceAberration) {
  // Near the axis a fixed source at the vertex centre of curvature puts the
  // knife-edge reading y^2/R beyond the centre, twice the y^2/(2R) of a moving
  // source; the next term is smaller by a factor of order y^2/R^2.
  const ExtReal bigR = 2400.0L;
  const ExtReal c0 = 0.0L;
  const ReductionState fixed =
      MakeParabola(bigR, c0, TestKind::foucault, SourceMode::fixed, c0 + bigR);
  for (ExtReal y : {1.0L, 5.0L, 20.0L}) {
    SCOPED_TRACE(testing::Message() << "y = " << double(y));
    const ExtReal paraxial = y * y / bigR;
    EXPECT_EXT_NEAR(ReadingsAt(fixed, y).pCapX - c0, paraxial,
                    2.0L * paraxial * y * y / (bigR * bigR));
  }
}

TEST(ParabolaReadings, MovingSourceReadingsFollowTheNormalsAndTheEvolute) {
  // Normals of X = c0 + y^2/(2R) meet the axis at hp + R; the centres of
  // curvature lie on X = c0 + R + 3y^2/(2R), Y = -y^3/R^2.
  const ExtReal bigR = 1000.0L;
  const ExtReal c0 = -0.75L;
  for (ExtReal y : {2.0L, 90.0L, 250.0L}) {
    SCOPED_TRACE(testing::Message() << "y = " << double(y));
    const ExtReal hp = y * y / (2.0L * bigR) + c0;
    const ExtReal tolerance = 8 * kEps * bigR;
    const ParabolaReading knifeEdge =
        ReadingsAt(MakeParabola(bigR, c0, TestKind::foucault, SourceMode::moving, 0.0L), y);
    EXPECT_EXT_NEAR(knifeEdge.pCapX, hp, tolerance);
    EXPECT_EQ(knifeEdge.pCapY, 0.0L);
    const ParabolaReading caustic =
        ReadingsAt(MakeParabola(bigR, c0, TestKind::caustic, SourceMode::moving, 0.0L), y);
    EXPECT_EXT_NEAR(caustic.pCapX, c0 + 3.0L * y * y / (2.0L * bigR), tolerance);
    EXPECT_EXT_NEAR(caustic.pCapY, -(y * y * y) / (bigR * bigR), tolerance);
    const ParabolaReading poorMan =
        ReadingsAt(MakeParabola(bigR, c0, TestKind::poorMan, SourceMode::moving, 0.0L), y);
    EXPECT_EQ(poorMan.pCapX, caustic.pCapX);
    EXPECT_EQ(poorMan.pCapY, 0.0L);
  }
}

struct ExactCase {
  TestKind kind;
  ExtReal source;  // 0 for a moving source, else in units of R
};

TEST(ParabolaReadings, AgreeWithTheExactReadingsOfAParaboloidMirror) {
  // The same paraboloid, in the frame of a measurement file (height 0 at the
  // inner edge), read by the ray geometry of the test support.
  const ExactCase cases[] = {{TestKind::foucault, 0.0L}, {TestKind::caustic, 0.0L},
                             {TestKind::poorMan, 0.0L},  {TestKind::foucault, 1.0L},
                             {TestKind::caustic, 1.0L},  {TestKind::poorMan, 1.0L},
                             {TestKind::foucault, 1.3L}, {TestKind::caustic, 0.8L}};
  MirrorShape mirror;
  mirror.outerRadius = 250.0L;
  mirror.innerRadius = 40.0L;
  mirror.vertexRadius = 1000.0L;
  mirror.conicConstant = -1.0L;
  const ExtReal bigR = mirror.vertexRadius;
  const ExtReal b = mirror.innerRadius;
  for (const ExactCase& c : cases) {
    const ExtReal source = c.source * bigR;
    const SourceMode mode = source == 0.0L ? SourceMode::moving : SourceMode::fixed;
    const ReductionState state = MakeParabola(bigR, -(0.5L / bigR * (b * b)), c.kind, mode, source);
    for (ExtReal y : {40.0L, 97.5L, 250.0L}) {
      SCOPED_TRACE(testing::Message() << "test " << TestName(c.kind) << ", source "
                                      << double(c.source) << " R, y = " << double(y));
      const ZoneReading exact = ExactReadings(mirror, c.kind, source, y);
      const ParabolaReading reading = ReadingsAt(state, y);
      EXPECT_EXT_NEAR(reading.pCapX + bigR, exact.capX, 1e6L * kEps * bigR);
      EXPECT_EXT_NEAR(reading.pCapY, exact.capY, 1e6L * kEps * bigR);
    }
  }
}

// Only the moving source's knife-edge reading is a copy of hp: it is hp
// whatever the radius of curvature, and forming it raises nothing even where
// every other set-up divides by zero (R = 0) or overflows.
TEST(ParabolaReadings, OnlyTheMovingKnifeEdgeReadingIsACopyOfTheHeight) {
  constexpr ExtReal kHuge = std::numeric_limits<ExtReal>::max();
  for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
    for (const SourceMode source : {SourceMode::moving, SourceMode::fixed}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", source " << int(source));
      TestSetup setup;
      setup.testKind = kind;
      setup.sourceMode = source;
      setup.sourceDistance = source == SourceMode::fixed ? 2400.0L : 0.0L;
      const bool copies = ParabolaReadingsAreCopies(setup);
      EXPECT_EQ(copies, kind == TestKind::foucault && source == SourceMode::moving);
      if (!copies) continue;
      const MaskedFloatingPointTraps masked;
      std::feclearexcept(FE_ALL_EXCEPT);
      const ParabolaReading reading = ParabolaReadings(setup, 0.0L, kHuge, 0.25L, kHuge);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
      EXPECT_EQ(reading.pCapX, 0.25L);
      EXPECT_EQ(reading.pCapY, 0.0L);
    }
  }
}

}  // namespace
