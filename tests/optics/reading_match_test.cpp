// The match of a set of readings with a conic's readings, for readings from
// the exact ray geometry of the test helper: the conic's own readings match
// with factor 1 in every test and source mode; a moving-source test of a
// paraboloid is half its fixed-source test, as h^2/(2R) is half of h^2/R.
#include "optics/reading_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "optics_test_states.h"
#include "support/exact_mirror.h"

namespace {

// The exact readings and the conic's differ by rounding, far below a
// micrometre over spreads of millimetres.
constexpr ExtReal kFitRounding = 1.0e-9L;

constexpr ExtReal kRadius = 2000.0L;

MirrorShape Mirror(ExtReal k) {
  MirrorShape m;
  m.outerRadius = 100.0L;
  m.vertexRadius = kRadius;
  m.conicConstant = k;
  return m;
}

ReductionState ZoneSetUp(TestKind kind, ExtReal sourceDistance) {
  ReductionState s;
  s.testKind = kind;
  s.sourceDistance = sourceDistance;
  s.sourceMode = sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;
  for (ExtReal y : {15.0L, 35.0L, 55.0L, 70.0L, 82.0L, 94.0L}) s.zoneRadius.push_back(y);
  return s;
}

RealArray1 ExactRow(const MirrorShape& m, const ReductionState& s) {
  RealArray1 x;
  for (int z = 1; z <= s.zoneRadius.last(); ++z) {
    x.push_back(ExactReadings(m, s.testKind, s.sourceDistance, s.zoneRadius[z]).capX);
  }
  return x;
}

ConicProfile Target(ExtReal k) {
  ConicProfile c;
  c.vertexRadius = kRadius;
  c.conicConstant = k;
  return c;
}

TEST(ReadingMatch, TheConicsOwnReadingsMatchWithFactorOneInEveryMode) {
  for (ExtReal k : {-1.0L, -0.6L, -1.2L}) {
    for (const optics_test::TestMode& test : optics_test::kTestModes) {
      SCOPED_TRACE(testing::Message() << test.name << ", K = " << double(k));
      const ReductionState s = ZoneSetUp(test.kind, test.sourceDistance);
      const ConicProfile sphere = Target(0.0L);
      for (const ConicProfile* base : {static_cast<const ConicProfile*>(nullptr), &sphere}) {
        const ReadingMatch m =
            MatchReadings(s, Target(k), s.zoneRadius, ExactRow(Mirror(k), s), base);
        EXPECT_GT(m.ExpectedSpread(), 0.01L);
        EXPECT_NEAR(double(m.Scale()), 1.0, double(kFitRounding));
        EXPECT_LE(m.MisfitAt(1.0L), kFitRounding);
        // Readings a constant away (a micrometer's zero) are the same match.
        RealArray1 shifted = ExactRow(Mirror(k), s);
        for (int z = 1; z <= shifted.last(); ++z) shifted[z] = shifted[z] + 12.5L;
        EXPECT_LE(MatchReadings(s, Target(k), s.zoneRadius, shifted, base).MisfitAt(1.0L),
                  kFitRounding);
      }
    }
  }
}

// Against the sphere, a mirror halfway from the sphere to the paraboloid
// shows about half the paraboloid's factor in every mode, also where the
// sphere's own readings spread (the fixed caustic and poor man's sources
// here stand away from the centre of curvature).
TEST(ReadingMatch, AgainstTheSphereAMirrorHalfwayShowsAboutHalf) {
  for (const optics_test::TestMode& test : optics_test::kTestModes) {
    SCOPED_TRACE(test.name);
    const ReductionState s = ZoneSetUp(test.kind, test.sourceDistance);
    const ConicProfile sphere = Target(0.0L);
    const ReadingMatch m =
        MatchReadings(s, Target(-1.0L), s.zoneRadius, ExactRow(Mirror(-0.5L), s), &sphere);
    EXPECT_NEAR(double(m.Scale()), 0.5, 0.01);
    EXPECT_LE(m.MisfitAt(m.Scale()), 0.01L);
  }
}

// A moving-source Foucault test of a paraboloid gives h^2/(2R), a fixed source
// at R h^2/R + h^4/(2R^3): against the fixed-source readings its factor is a
// half less a part in R^2/h^2.
TEST(ReadingMatch, AMovingSourceTestIsHalfTheFixedSourceTest) {
  const ReductionState moving = ZoneSetUp(TestKind::foucault, 0.0L);
  const ReductionState fixed = ZoneSetUp(TestKind::foucault, kRadius);
  const RealArray1 readings = ExactRow(Mirror(-1.0L), moving);
  const ReadingMatch asFixed = MatchReadings(fixed, Target(-1.0L), fixed.zoneRadius, readings);
  EXPECT_NEAR(double(asFixed.Scale()), 0.5, 0.005);
  EXPECT_NEAR(double(asFixed.MisfitAt(1.0L)), 0.5, 0.005);
  const ReadingMatch backwards =
      MatchReadings(moving, Target(-1.0L), moving.zoneRadius, ExactRow(Mirror(-1.0L), fixed));
  EXPECT_NEAR(double(backwards.Scale()), 2.0, 0.02);
}

TEST(ReadingMatch, MisfitIsTheRmsOfTheRestOverTheSpread) {
  const ReductionState s = ZoneSetUp(TestKind::foucault, 0.0L);
  RealArray1 doubled = ExactRow(Mirror(-1.0L), s);
  RealArray1 reversed = doubled;
  for (int z = 1; z <= doubled.last(); ++z) {
    doubled[z] = 2.0L * doubled[z];
    reversed[z] = -reversed[z];
  }
  const ReadingMatch twice = MatchReadings(s, Target(-1.0L), s.zoneRadius, doubled);
  EXPECT_LE(twice.MisfitAt(2.0L), kFitRounding);
  EXPECT_NEAR(double(twice.MisfitAt(1.0L)), 1.0, double(kFitRounding));
  const ReadingMatch turned = MatchReadings(s, Target(-1.0L), s.zoneRadius, reversed);
  EXPECT_NEAR(double(turned.Scale()), -1.0, double(kFitRounding));
  EXPECT_NEAR(double(turned.MisfitAt(1.0L)), 2.0, double(kFitRounding));
}

// An oblate conic has no surface past (1 + K) r^2 = R^2: the zone there has
// no reading, which leaves the match empty rather than faulting.
TEST(ReadingMatch, ASetUpWithoutFiniteReadingsGivesAnEmptyMatch) {
  ReductionState s = ZoneSetUp(TestKind::foucault, 0.0L);
  ConicProfile oblate = Target(600.0L);
  const ReadingMatch m = MatchReadings(s, oblate, s.zoneRadius, ExactRow(Mirror(-1.0L), s));
  EXPECT_EQ(m.ee, 0.0L);
  EXPECT_EQ(m.Scale(), 0.0L);
  EXPECT_EQ(m.MisfitAt(1.0L), std::numeric_limits<ExtReal>::infinity());
}

}  // namespace
