// The evaluation against a reference surface: the slopes of the surface error
// against differences that are exact for low-order errors, and the zone
// aberrations of exactly measured mirrors against the reference they are,
// for the best-fit parabola and a target conic alike.
#include "optics/surface_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/bessel.h"
#include "optics/evaluate_mirror.h"
#include "optics/row_sinks.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"
#include "optics_test_states.h"
#include "support/exact_mirror.h"
#include "support/exact_reduction.h"

namespace {

using exact_reduction::ReduceExactReadings;

// Central differences are exact for a quadratic on an evenly spaced grid, and
// the one-sided end differences of r^2 are r0 + r1.
TEST(ErrorSlopes, AreCentralDifferencesInsideAndOneSidedAtTheEnds) {
  ReductionState state = optics_test::MakeGridState(0.0L, 4.0L);
  Evaluation against;
  against.surfaceError.assign(state.profileLast + 1, 0.0L);
  for (int i = 0; i <= state.profileLast; ++i) {
    against.surfaceError[i] = state.profileR[i] * state.profileR[i];
  }
  const std::vector<ExtReal> slopes = ErrorSlopes(state, against);
  const std::vector<ExtReal> expected = {1.0L, 2.0L, 4.0L, 6.0L, 7.0L};
  EXPECT_EQ(slopes, expected);
  // Between samples the slope is linear; outside the grid it holds its end.
  EXPECT_EQ(SlopeAt(state, slopes, 2.5L), 5.0L);
  EXPECT_EQ(SlopeAt(state, slopes, -1.0L), 1.0L);
  EXPECT_EQ(SlopeAt(state, slopes, 9.0L), 7.0L);
}

class ZoneAberrationsOfExactMirrors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

const std::vector<ExtReal>& kZones = exact_reduction::kNineZones;

MirrorShape Mirror(ExtReal k) { return exact_reduction::F5Conic(k); }

// An exact paraboloid against its best-fit parabola: the parabola's readings
// are the measured ones, to the reduction's own error in the vertex radius
// and the height offset (a few micrometres, which move every reading by up to
// three times as much: twice for a fixed source, more in the caustic
// readings, which grow with y^2 / R), and the reduction's own bending of the
// profile (a few nm between the zones) deflects no zone's light by more than
// a tenth of the Airy radius.
TEST_F(ZoneAberrationsOfExactMirrors, AParaboloidMatchesTheReadingsOfItsBestFitParabola) {
  constexpr ExtReal kRounding = 1.0e-9L;   // mm
  constexpr ExtReal kNoAberration = 0.1L;  // of the Airy radius
  for (const optics_test::TestMode& test : optics_test::kTestModes) {
    SCOPED_TRACE(test.name);
    ReductionState state =
        ReduceExactReadings(Mirror(-1.0L), test.kind, test.sourceDistance, kZones);
    NullSurfaceRowSink rows;
    EvaluateMirror(state, rows);
    const SurfaceEvaluation evaluation = ParabolaEvaluation(state, {});
    const ExtReal readingTolerance =
        3.0L * (std::fabs(state.curvatureRadius - 2000.0L) + std::fabs(state.parabolaC0)) +
        kRounding;
    EXPECT_TRUE(evaluation.reference.bestFitParabola);
    EXPECT_EQ(evaluation.peakToValley, state.peakToValley);
    EXPECT_EQ(evaluation.rms, state.rmsDeviation);
    ASSERT_EQ(evaluation.zones.size(), kZones.size());
    for (std::size_t j = 0; j < kZones.size(); ++j) {
      const ZoneAberration& zone = evaluation.zones[j];
      SCOPED_TRACE(testing::Message() << "zone " << double(zone.radius));
      EXPECT_EQ(zone.radius, kZones[j]);
      EXPECT_EXT_NEAR(zone.expectedAxial, state.capX[int(j) + 1], readingTolerance);
      EXPECT_EQ(zone.axialDifference, state.capX[int(j) + 1] - zone.expectedAxial);
      EXPECT_LE(std::fabs(zone.lambdaFOverRho), kNoAberration);
      EXPECT_EQ(zone.axialTolerance > 0.0L, test.kind == TestKind::foucault);
    }
  }
}

// A hyperboloid against its own conic: the target's zone aberrations come out
// of the same functions, with the target's readings (those the correction
// shows) as the expected ones and the measured readings on them.
TEST_F(ZoneAberrationsOfExactMirrors, AHyperboloidMatchesTheReadingsOfItsTarget) {
  for (const optics_test::TestMode& test : optics_test::kTestModes) {
    SCOPED_TRACE(test.name);
    const ReductionState state =
        ReduceExactReadings(Mirror(-1.2L), test.kind, test.sourceDistance, kZones);
    const TargetEvaluation target = EvaluateTarget(state, -1.2L);
    ASSERT_EQ(target.fit.status, ConicFitStatus::converged);
    EXPECT_FALSE(target.reference.bestFitParabola);
    EXPECT_EQ(target.reference.vertexRadius, target.fit.conic.vertexRadius);
    ASSERT_EQ(target.slopes.size(), std::size_t(state.profileLast) + 1);
    const TargetCorrection correction = CorrectionAgainstTarget(state, target);
    ASSERT_EQ(target.zones.size(), correction.zones.size());
    for (std::size_t j = 0; j < target.zones.size(); ++j) {
      const ZoneAberration& zone = target.zones[j];
      SCOPED_TRACE(testing::Message() << "zone " << double(zone.radius));
      EXPECT_EQ(zone.expectedAxial, correction.zones[j].expected.capX);
      EXPECT_EQ(zone.expectedLateral, correction.zones[j].expected.capY);
      // The target's radius settles to kConicRadiusTolerance, which moves
      // every reading by up to as much (twice for a fixed source).
      EXPECT_EXT_NEAR(zone.axialDifference, 0.0L, 2.0L * kConicRadiusTolerance);
      EXPECT_LE(std::fabs(zone.lambdaFOverRho), 0.02L);
    }
  }
}

// The field's sign, as its Foucault sheets print it: a hyperboloid judged
// against the paraboloid has outer zones that focus longer than the
// paraboloid's (their readings beyond its readings) and a positive lambda
// f / rho there, and a prolate ellipsoid the opposite; at every zone where
// the aberration is clear of the rounding, it has the sign of the knife's
// difference from the reference's reading.
TEST_F(ZoneAberrationsOfExactMirrors, TheAberrationHasTheSignOfTheReadingsDifference) {
  for (const ExtReal k : {-1.6L, -0.4L}) {
    const ReductionState state = ReduceExactReadings(Mirror(k), TestKind::foucault, 0.0L, kZones);
    const TargetEvaluation paraboloid = EvaluateTarget(state, -1.0L);
    ASSERT_EQ(paraboloid.fit.status, ConicFitStatus::converged);
    const ZoneAberration& outer = paraboloid.zones.back();
    EXPECT_EQ(outer.lambdaFOverRho > 0.0L, k < -1.0L) << double(k);
    for (const ZoneAberration& zone : paraboloid.zones) {
      if (std::fabs(zone.lambdaFOverRho) < 0.05L) continue;
      EXPECT_EQ(zone.lambdaFOverRho > 0.0L, zone.axialDifference > 0.0L)
          << double(k) << " at " << double(zone.radius);
    }
  }
}

}  // namespace
