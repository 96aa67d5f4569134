// The target block as the console shows it, for exact mirrors whose figures
// against the target are known: a hyperboloid read against its own constant
// and against the paraboloid's, a sphere, and a ring zone.
#include "text/target_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "numerics/bessel.h"
#include "support/exact_mirror.h"
#include "support/exact_reduction.h"

namespace {

using exact_reduction::ReduceExactReadings;

const std::vector<ExtReal>& kZones = exact_reduction::kNineZones;

MirrorShape Mirror(ExtReal k) { return exact_reduction::F5Conic(k); }

std::vector<std::string> Block(const MirrorShape& mirror, ExtReal k0) {
  const ReductionState state = ReduceExactReadings(mirror, TestKind::foucault, 0.0L, kZones);
  const TargetEvaluation target = EvaluateTarget(state, k0);
  const TargetCorrection correction = CorrectionAgainstTarget(state, target);
  EXPECT_EQ(TargetFailureLine(target, correction), "");
  return TargetSummaryLines(target, correction);
}

class TargetSummary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

TEST_F(TargetSummary, AnExactHyperboloidAgainstItsOwnConstantIsOnTarget) {
  const std::vector<std::string> lines = Block(Mirror(-1.2L), -1.2L);
  ASSERT_EQ(lines.size(), 13u + kZones.size());
  const std::vector<std::string> head = {
      "",
      "Target conic K = -1.2000:  vertex radius R = 2000.00 mm",
      "\t     Surface   Wavefront",
      "\t          nm   (550 nm)    Goal",
  };
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i;
  EXPECT_EQ(lines[4].substr(0, 16), "\t P-V     0.0\t1/");
  EXPECT_EQ(lines[5].substr(0, 16), "\t RMS     0.0\t1/");
  EXPECT_EQ(lines[6], "Strehl ratio\t  -\t1.000\t   > 0.8");
  EXPECT_EQ(lines[7],
            "Encircled energy within 0.69\" (first dark ring): 100.0 % of a perfect mirror's");
  EXPECT_EQ(lines[8], "Correction: conic constant -1.2000, 100.0 % of the target's");
  EXPECT_EQ(lines[9],
            "Verdict: on target (K within -1.2000 +- 0.1775 keeps the Strehl ratio >= 0.8)");
  EXPECT_EQ(lines[10], "No zone stands above the target.");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12], "  Zone mm     Reading      Target   Height nm  Correction %");
  // The first zone has no travel from a previous one.
  EXPECT_EQ(lines[13], "     8.00   2000.0192   2000.0192         0.0             -");
  EXPECT_EQ(lines[14], "    20.00   2000.1200   2000.1200         0.0         100.0");
}

// A sheet in inches gets the zones again in inches after the table in mm:
// 20 mm is 0.787 in, the reading 2000.1200 mm is 78.74488 in (25.4 mm each).
TEST_F(TargetSummary, ASheetInInchesGetsItsZonesInInchesBesideMm) {
  const ReductionState state = ReduceExactReadings(Mirror(-1.2L), TestKind::foucault, 0.0L, kZones);
  const TargetEvaluation target = EvaluateTarget(state, -1.2L);
  const TargetCorrection correction = CorrectionAgainstTarget(state, target);
  const std::vector<std::string> mm = TargetSummaryLines(target, correction);
  const std::vector<std::string> lines = TargetSummaryLines(target, correction, 25.4L);
  ASSERT_EQ(lines.size(), mm.size() + 1 + kZones.size());
  EXPECT_TRUE(std::equal(mm.begin(), mm.end(), lines.begin()));
  EXPECT_EQ(lines[mm.size()], "  Zone in  Reading in   Target in");
  EXPECT_EQ(lines[mm.size() + 2], "    0.787    78.74488    78.74488");
}

// Against K0 = -0.98 the hyperboloid is over-corrected by 0.22, beyond the
// tolerance of 0.18, and its P-V is the conic difference h^2 dK / (8 R^3) =
// 85.9 nm (h = a^2 / 2) less 0.2 nm of the reduction's own error that the
// target's readings do not share.
TEST_F(TargetSummary, AHyperboloidAgainstAnEllipsoidTargetIsOverCorrected) {
  const std::vector<std::string> lines = Block(Mirror(-1.2L), -0.98L);
  EXPECT_EQ(lines[1].substr(0, 25), "Target conic K = -0.9800:");
  EXPECT_EQ(lines[4].substr(0, 13), "\t P-V    85.7");
  EXPECT_EQ(lines[8], "Correction: conic constant -1.1993, 122.4 % of the target's");
  EXPECT_EQ(lines[9].substr(0, 24), "Verdict: over-corrected ");
  EXPECT_EQ(lines[10].substr(0, 43), "Highest against the target (polish there): ");
}

TEST_F(TargetSummary, ASphericalTargetShowsTheDepartureFromTheSphere) {
  const std::vector<std::string> lines = Block(Mirror(-0.1L), 0.0L);
  // dK a^4 / (8 R^3) = -0.1 x 1e8 / 6.4e10 mm = -156.3 nm, less 0.3 per cent
  // for the reduction's own error on this mirror, which the sphere's
  // readings (all the same point) do not share.
  EXPECT_EQ(lines[8], "Correction: conic constant -0.0997, departure from the sphere -156.1 nm");
  EXPECT_EQ(lines[9].substr(0, 24), "Verdict: on target (K wi");
  for (std::size_t i = 13; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].size() - 1), "-") << lines[i];
  }
}

TEST_F(TargetSummary, ARingZoneIsNamedWherePolishingShouldGo) {
  MirrorShape mirror = Mirror(-1.2L);
  mirror.ringHeight = 0.00004L;
  mirror.ringRadius = 55.0L;
  mirror.ringWidth = 12.0L;
  const std::vector<std::string> lines = Block(mirror, -1.2L);
  EXPECT_EQ(lines[10].substr(0, 57), "Highest against the target (polish there): 55.0 mm (+21.3");
}

TEST(TargetFailure, NamesTheConstantTheFitThatFailedAndTheReason) {
  struct Row {
    ConicFitStatus target;
    ConicFitStatus mirror;  // the mirror's own conic, fitted only after the target
    const char* line;
  };
  const Row rows[] = {
      {ConicFitStatus::leavesConic, ConicFitStatus::notConverged,
       "Target conic K = 10.0000 does not reach the edge of the mirror: no such surface fits."},
      {ConicFitStatus::notConverged, ConicFitStatus::notConverged,
       "Target conic K = 10.0000: the fit of its vertex radius did not converge."},
      {ConicFitStatus::singular, ConicFitStatus::notConverged,
       "Target conic K = 10.0000: the fit's normal equations are singular."},
      {ConicFitStatus::converged, ConicFitStatus::notConverged,
       "Target conic K = 10.0000: the fit of the mirror's own conic constant did not converge."},
      {ConicFitStatus::converged, ConicFitStatus::leavesConic,
       "Target conic K = 10.0000: the mirror's own conic leaves the edge of the mirror: no "
       "correction."},
      {ConicFitStatus::converged, ConicFitStatus::singular,
       "Target conic K = 10.0000: the normal equations of the mirror's own conic are singular."},
      {ConicFitStatus::converged, ConicFitStatus::converged, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    TargetEvaluation target;
    target.conicConstant = 10.0L;
    target.fit.status = row.target;
    TargetCorrection correction;
    correction.bestFit.status = row.mirror;
    EXPECT_EQ(TargetFailureLine(target, correction), row.line);
  }
  EXPECT_EQ(TargetFaultLine(-2.5L, "floating-point overflow"),
            "Target conic K = -2.5000: no figures (floating-point overflow).");
}

}  // namespace
