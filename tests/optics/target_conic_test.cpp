// Exactly measured conic mirrors judged against a target conic: against their
// own constant they come out as good as the method allows, against a wrong
// one they show the conic difference that theory expects, and a ring zone
// shows where it was put.
//
// The method's own error is the deviation of the reduced profile from the
// mirror's exact height, delta (ProfileError): the readings are joined by
// straight lines between zones, which bends the profile of a 200 mm f/5 mirror
// read at 9 knife-edge zones by 2.8 nm (K = -0.6) to 14 nm (K = -3), and by
// at most 0.4 nm in the caustic tests (fixed poor man's, K = -3). The
// target's own readings, reduced in the same way, carry the same error, which
// the evaluation takes out. For a mirror that is its target what is left is
// rounding and the fit's tolerances: below 1e-7 nm measured,
// kLeftAfterCancelling stated. Where the mirror differs from the target by a
// conic or a ring, the two errors differ by up to delta; the target fit
// responds to a height error eps by at most 3.2 eps (the L1 norm of the
// area-weighted fit by 1 and r^2, the best-fit parabola's), so the residual
// moves by at most (1 + 3.2) delta and the P-V by twice that. The conic
// constant of the free fit moves by at most 13.1 eps 8 R^3 / a^4 (the conic
// fit's L1 norm for the r^4 term), plus the bias of Simpson's rule on the
// grid, a few 1e-4.
#include "optics/target_conic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/bessel.h"
#include "optics/evaluate_surface.h"
#include "optics/far_field.h"
#include "optics/strehl_ratio.h"
#include "optics/target_correction.h"
#include "optics_test_states.h"
#include "support/exact_mirror.h"
#include "support/exact_reduction.h"

namespace {

using exact_reduction::ProfileError;
using exact_reduction::ReduceExactReadings;
using optics_test::RecordingSurfaceSink;

constexpr ExtReal kVertexRadius = 2000.0L;  // a 200 mm f/5 mirror
constexpr ExtReal kOuterRadius = 100.0L;
constexpr ExtReal kFitResponse = 3.2L;
constexpr ExtReal kConicResponse = 13.1L;
// Simpson's rule on the 1 mm grid integrates the r^4 moments with a bias of a
// few 1e-4 in the conic constant (as it does in the reduction's conic fit).
constexpr ExtReal kSimpsonConic = 3.0e-4L;
constexpr ExtReal kNm = 1.0e-6L;  // mm
constexpr ExtReal kLeftAfterCancelling = 1.0e-4L * kNm;
constexpr ExtReal kConicLeftAfterCancelling = 1.0e-6L;

const std::vector<ExtReal> kZones = {8.0L, 20.0L, 32.0L, 44.0L, 55.0L, 65.0L, 75.0L, 84.0L, 93.0L};

MirrorShape Mirror(ExtReal k) {
  MirrorShape mirror;
  mirror.outerRadius = kOuterRadius;
  mirror.vertexRadius = kVertexRadius;
  mirror.conicConstant = k;
  return mirror;
}

ExtReal ConicError(ExtReal delta) {
  const ExtReal a2 = kOuterRadius * kOuterRadius;
  return kConicResponse * delta * 8.0L * kVertexRadius * kVertexRadius * kVertexRadius / (a2 * a2) +
         kSimpsonConic;
}

class TargetConic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

TEST_F(TargetConic, AnExactConicAgainstItsOwnConstantIsOnTargetToTheMethodsError) {
  for (ExtReal k : {0.0L, -0.6L, -1.0L, -1.2L, -3.0L}) {
    for (const optics_test::TestMode& test : optics_test::kTestModes) {
      SCOPED_TRACE(testing::Message() << test.name << ", K = " << double(k));
      const MirrorShape mirror = Mirror(k);
      const ReductionState state =
          ReduceExactReadings(mirror, test.kind, test.sourceDistance, kZones);
      const TargetEvaluation target = EvaluateTarget(state, k);
      ASSERT_EQ(target.fit.status, ConicFitStatus::converged);
      EXPECT_LE(target.peakToValley, kLeftAfterCancelling)
          << "method error taken out " << double(ProfileError(state, mirror) / kNm) << " nm";
      EXPECT_LE(target.rms, kLeftAfterCancelling);
      const ExtReal phase = kPhasePerMm * kLeftAfterCancelling;
      EXPECT_GE(target.strehlRatio, 1.0L - phase * phase);
      EXPECT_EXT_NEAR(target.fit.conic.vertexRadius, kVertexRadius, kConicRadiusTolerance);
      ASSERT_EQ(target.farField.size(), std::size_t(kFarFieldSteps / 2 + 1));
      EXPECT_EXT_NEAR(target.farField.front().eer, 100.0L, 1.0e-9L);

      const TargetCorrection correction = CorrectionAgainstTarget(state, target);
      ASSERT_EQ(correction.bestFit.status, ConicFitStatus::converged);
      EXPECT_EQ(correction.verdict, CorrectionVerdict::onTarget);
      EXPECT_EXT_NEAR(correction.bestFit.conic.conicConstant, k, kConicLeftAfterCancelling);
      if (k != 0.0L) {
        EXPECT_FALSE(correction.sphericalTarget);
        EXPECT_EXT_NEAR(correction.correctionPercent, 100.0L,
                        100.0L * kConicLeftAfterCancelling / std::fabs(k));
      } else {
        // The departure of a conic, dK r^4 / (8 R^3) at the edge.
        EXPECT_TRUE(correction.sphericalTarget);
        const ExtReal a2 = kOuterRadius * kOuterRadius;
        const ExtReal edge = a2 * a2 / (8.0L * kVertexRadius * kVertexRadius * kVertexRadius);
        EXPECT_EXT_NEAR(correction.departure, 0.0L, kConicLeftAfterCancelling * edge);
      }
      for (const ZoneAgainstTarget& zone : correction.zones) {
        SCOPED_TRACE(testing::Message() << "zone " << double(zone.radius));
        // The radius is settled to kConicRadiusTolerance, which moves every
        // reading by up to as much (twice for a fixed source).
        EXPECT_EXT_NEAR(zone.expected.capX, zone.capX, 2.0L * kConicRadiusTolerance);
        EXPECT_EXT_NEAR(zone.expected.capY, zone.capY, 2.0L * kConicRadiusTolerance);
        if (zone.correctionPercent) {
          EXPECT_EXT_NEAR(*zone.correctionPercent, 100.0L, 1.0e-4L);
        }
      }
    }
  }
}

// A conic of constant K measured against the target K0 differs from it by
// (K - K0) r^4 / (8 R^3) to leading order; the fit takes out its area-weighted
// projection on 1 and r^2. In u = r^2, uniform under the weight r dr over
// [b^2, a^2], that leaves (K - K0) / (8 R^3) h^2 (t^2 - 1/3), h = (a^2 - b^2)/2
// and t = (u - middle) / h: P-V h^2 |K - K0| / (8 R^3), RMS 2/(3 sqrt 5) of it.
// The next term of the expansion, ((1 + K)^2 - (1 + K0)^2) r^6 / (16 R^5), is
// below 0.1 nm here.
TEST_F(TargetConic, AWrongTargetShowsTheConicDifferenceExpectedAnalytically) {
  struct Row {
    ExtReal k;
    ExtReal k0;
    ExtReal b;
  };
  for (const Row row : {Row{-1.2L, -1.0L, 0.0L}, Row{-1.0L, -1.2L, 0.0L}, Row{-0.6L, -1.0L, 0.0L},
                        Row{-1.2L, -1.0L, 25.0L}, Row{-1.0L, 0.0L, 0.0L}}) {
    SCOPED_TRACE(testing::Message() << "K = " << double(row.k) << " against K0 = " << double(row.k0)
                                    << ", hole radius " << double(row.b));
    MirrorShape mirror = Mirror(row.k);
    mirror.innerRadius = row.b;
    std::vector<ExtReal> zones;
    for (ExtReal r : kZones) {
      if (r > row.b) zones.push_back(r);
    }
    const ReductionState state = ReduceExactReadings(mirror, TestKind::foucault, 0.0L, zones);
    const ExtReal delta = ProfileError(state, mirror);
    const TargetEvaluation target = EvaluateTarget(state, row.k0);
    ASSERT_EQ(target.fit.status, ConicFitStatus::converged);

    const ExtReal a2 = kOuterRadius * kOuterRadius;
    const ExtReal b2 = row.b * row.b;
    const ExtReal h = (a2 - b2) / 2.0L;
    const ExtReal middle = (a2 + b2) / 2.0L;
    const ExtReal scale =
        (row.k - row.k0) / (8.0L * kVertexRadius * kVertexRadius * kVertexRadius) * h * h;
    const ExtReal tolerance = 2.0L * (1.0L + kFitResponse) * delta + 0.1L * kNm;
    ExtReal worst = 0.0L;
    ExtReal worstAt = 0.0L;
    for (int i = 0; i <= state.profileLast; ++i) {
      const ExtReal y = state.profileR[i];
      const ExtReal t = (y * y - middle) / h;
      const ExtReal expected = scale * (t * t - 1.0L / 3.0L);
      const ExtReal off = std::fabs(target.surfaceError[i] - expected);
      if (off > worst) {
        worst = off;
        worstAt = y;
      }
    }
    EXPECT_LE(worst, tolerance) << "worst at y = " << double(worstAt);
    EXPECT_EXT_NEAR(target.peakToValley, std::fabs(scale), 2.0L * tolerance);
    EXPECT_EXT_NEAR(target.rms, std::fabs(scale) * 2.0L / (3.0L * std::sqrt(5.0L)), tolerance);

    // Zone by zone the knife travels (K / K0) as far as the target's would:
    // the normals of a conic meet the axis at R - K r^2 / (2 R) to leading
    // order, and (a/R)^2 = 1/400 bounds the next.
    const TargetCorrection correction = CorrectionAgainstTarget(state, target);
    ASSERT_EQ(correction.bestFit.status, ConicFitStatus::converged);
    EXPECT_EXT_NEAR(correction.bestFit.conic.conicConstant, row.k, ConicError(delta));
    for (const ZoneAgainstTarget& zone : correction.zones) {
      if (row.k0 == 0.0L || &zone == &correction.zones.front()) {
        EXPECT_FALSE(zone.correctionPercent.has_value()) << "zone " << double(zone.radius);
        continue;
      }
      ASSERT_TRUE(zone.correctionPercent.has_value()) << "zone " << double(zone.radius);
      EXPECT_EXT_NEAR(*zone.correctionPercent, 100.0L * row.k / row.k0, 1.0L)
          << "zone " << double(zone.radius);
    }
  }
}

TEST_F(TargetConic, TheVerdictFollowsTheConicErrorAndItsStrehlTolerance) {
  // For this f/5 mirror 100 mm in radius the tolerance is about 0.18.
  struct Row {
    ExtReal k;
    ExtReal k0;
    CorrectionVerdict verdict;
  };
  for (const Row row : {Row{-0.6L, -1.0L, CorrectionVerdict::underCorrected},
                        Row{-1.4L, -1.0L, CorrectionVerdict::overCorrected},
                        Row{-1.1L, -1.0L, CorrectionVerdict::onTarget},
                        Row{-0.3L, 0.0L, CorrectionVerdict::overCorrected},
                        Row{0.3L, 0.0L, CorrectionVerdict::underCorrected},
                        Row{0.2L, 0.6L, CorrectionVerdict::underCorrected},
                        Row{-3.0L, -2.0L, CorrectionVerdict::overCorrected}}) {
    SCOPED_TRACE(testing::Message()
                 << "K = " << double(row.k) << " against K0 = " << double(row.k0));
    const ReductionState state =
        ReduceExactReadings(Mirror(row.k), TestKind::foucault, 0.0L, kZones);
    const TargetEvaluation target = EvaluateTarget(state, row.k0);
    const TargetCorrection correction = CorrectionAgainstTarget(state, target);
    EXPECT_EQ(correction.verdict, row.verdict);
    EXPECT_GT(correction.conicTolerance, 0.17L);
    EXPECT_LT(correction.conicTolerance, 0.19L);
  }
}

// At the tolerance the Strehl ratio against the target is 0.8 (to the
// accuracy of the Marechal approximation there, a few per cent).
TEST_F(TargetConic, AConicErrorOfTheToleranceLeavesAStrehlRatioOfAbout0Point8) {
  const ReductionState probe = ReduceExactReadings(Mirror(-1.0L), TestKind::foucault, 0.0L, kZones);
  const TargetCorrection reference = CorrectionAgainstTarget(probe, EvaluateTarget(probe, -1.0L));
  const ExtReal k = -1.0L - reference.conicTolerance;
  const ReductionState state = ReduceExactReadings(Mirror(k), TestKind::foucault, 0.0L, kZones);
  const TargetEvaluation target = EvaluateTarget(state, -1.0L);
  EXPECT_EXT_NEAR(target.strehlRatio, 0.8L, 0.02L);
}

// The part of a ring e(r) that the target fit cannot take up: e less its
// area-weighted least-squares fit by 1 and r^2 (the target's height offset
// and, to order (a/R)^2, its radius), by the midpoint rule on 0.01 mm steps.
ExtReal RingLeftByTheFit(const MirrorShape& ring, ExtReal at) {
  MirrorShape bump = ring;
  bump.conicConstant = 0.0L;
  bump.vertexRadius = 1.0e12L;  // flat: the height is the ring alone
  const auto e = [&](ExtReal r) { return SurfaceHeight(bump, r); };
  constexpr ExtReal h = 0.01L;
  ExtReal m00 = 0.0L, m02 = 0.0L, m22 = 0.0L, g0 = 0.0L, g2 = 0.0L;
  for (ExtReal r = h / 2.0L; r < ring.outerRadius; r += h) {
    const ExtReal w = r * h;
    const ExtReal u = r * r;
    m00 += w;
    m02 += w * u;
    m22 += w * u * u;
    g0 += w * e(r);
    g2 += w * u * e(r);
  }
  const ExtReal det = m00 * m22 - m02 * m02;
  const ExtReal alpha = (g0 * m22 - g2 * m02) / det;
  const ExtReal beta = (m00 * g2 - m02 * g0) / det;
  return e(at) - (alpha + beta * at * at);
}

// A ring 40 nm high and 12 mm wide at 55 mm, where a zone is read, on the
// K = -1.2 hyperboloid: that zone stands highest against the target, by the
// part of the ring the fit leaves (some 27 nm), to within the reduction's own
// error on the ring, which the target's readings do not share (up to 5 nm
// with the knife-edge, whose readings see the ring's slope only at the zones).
TEST_F(TargetConic, ARingZoneOnAnExactHyperboloidIsFoundWhereItWasPut) {
  MirrorShape mirror = Mirror(-1.2L);
  mirror.ringHeight = 40.0L * kNm;
  mirror.ringRadius = 55.0L;
  mirror.ringWidth = 12.0L;
  const ExtReal expected = RingLeftByTheFit(mirror, 55.0L);
  for (const optics_test::TestMode& test : optics_test::kTestModes) {
    SCOPED_TRACE(test.name);
    const ReductionState state =
        ReduceExactReadings(mirror, test.kind, test.sourceDistance, kZones);
    const TargetEvaluation target = EvaluateTarget(state, -1.2L);
    const TargetCorrection correction = CorrectionAgainstTarget(state, target);
    ASSERT_FALSE(correction.highestZones.empty());
    const ZoneAgainstTarget& top = correction.zones[std::size_t(correction.highestZones[0])];
    EXPECT_EQ(top.radius, 55.0L);
    // The ring's own share of the method's error: the profile without the
    // target's part against the exact mirror, and the fit's response to it.
    ExtReal ringError = 0.0L;
    for (int i = 0; i <= state.profileLast; ++i) {
      const ExtReal off =
          state.profileZ[i] - target.methodError[i] - SurfaceHeight(mirror, state.profileR[i]);
      ringError = std::fmax(ringError, std::fabs(off));
    }
    EXPECT_EXT_NEAR(top.height, expected, (1.0L + kFitResponse) * ringError);
    for (std::size_t j = 1; j < correction.highestZones.size(); ++j) {
      const ZoneAgainstTarget& next = correction.zones[std::size_t(correction.highestZones[j])];
      EXPECT_LE(next.height, top.height);
      EXPECT_GT(next.height, 0.0L);
    }
  }
}

// A 300 mm f/4 hyperboloid of K = -1.2 read at 9 knife-edge zones, judged
// against K0 = -1.2, is at least as good as an exact paraboloid read the same
// way is against its parabola (10.5 nm, the method's own error, which the
// target's readings share: 0.0 nm is left), while against the parabola its
// P-V is the conic difference h^2 0.2 / (8 R^3) = 229 nm (h = a^2 / 2).
TEST_F(TargetConic, AHyperboloidAgainstItsTargetIsAsGoodAsAParaboloidAgainstTheParabola) {
  const std::vector<ExtReal> zones = {15.0L, 35.0L,  52.0L,  68.0L, 83.0L,
                                      97.0L, 110.0L, 123.0L, 138.0L};
  MirrorShape mirror;
  mirror.outerRadius = 150.0L;
  mirror.vertexRadius = 2400.0L;
  mirror.conicConstant = -1.0L;
  ReductionState paraboloid = ReduceExactReadings(mirror, TestKind::foucault, 0.0L, zones);
  RecordingSurfaceSink rows;
  EvaluateSurface(paraboloid, rows);
  const ExtReal paraboloidPv = paraboloid.errorMax - paraboloid.errorMin;

  mirror.conicConstant = -1.2L;
  ReductionState hyperboloid = ReduceExactReadings(mirror, TestKind::foucault, 0.0L, zones);
  const TargetEvaluation target = EvaluateTarget(hyperboloid, -1.2L);
  ASSERT_EQ(target.fit.status, ConicFitStatus::converged);
  EvaluateSurface(hyperboloid, rows);
  const ExtReal parabolaPv = hyperboloid.errorMax - hyperboloid.errorMin;

  EXPECT_LE(target.peakToValley, paraboloidPv);
  EXPECT_GT(paraboloidPv, 1.0L * kNm);  // the method's error that the target's readings share
  EXPECT_LT(paraboloidPv, 20.0L * kNm);
  EXPECT_GT(parabolaPv, 200.0L * kNm);
}

}  // namespace
